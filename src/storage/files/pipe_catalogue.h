#pragma once

#include "engine/hydraulics/pipe_series.h"

#include <QString>
#include <QStringList>

#include <memory>

class FormulaDatabase;

// Where pipe materials come from: table pipe of the formula database and the user's custom pipe
// file (an ini file with one section per material). A custom section replaces the database
// material of the same name. Nothing is cached: every call reads both again, so an edit saved in
// the pipe editor counts from the next calculation on.
struct PipeSources {
    FormulaDatabase* db = nullptr; // null: no database materials
    QString customPipeFile;        // empty or missing: no custom materials
};

// The custom section whose name equals `name` exactly (case and spaces count), else the first
// database row of that name, else an empty descriptor. Database errors throw RainError.
PipeDescriptor ReadPipeDescriptor(const PipeSources& sources, const QString& name);

// The material's type: its custom section's PipeType, else the database row's (empty if none).
// Database errors throw RainError.
QString PipeTypeOf(const PipeSources& sources, const QString& name);

// The material names of the main window's list: the database materials in table order, then the
// custom sections from the last in the file to the first, each only if the list does not hold
// its name yet (letter case ignored). Database errors throw RainError.
QStringList PipeMaterialList(const PipeSources& sources);

// The pipe catalogue a calculation reads: the database materials never change while the program
// runs, and the custom pipe file is read again only when its size, time stamp or identity (a save
// replaces the file) changed, so an edit saved between two calculations counts from the next one
// on without reading the file for every lookup. The answers are the free functions' answers.
// A calculation asks Current() once and keeps the source it gets: that never changes, so any
// number of calculations may share it.
class PipeCatalogue {
public:
    explicit PipeCatalogue(PipeSources sources);
    ~PipeCatalogue();
    PipeCatalogue(const PipeCatalogue&) = delete;
    PipeCatalogue& operator=(const PipeCatalogue&) = delete;

    const PipeSources& Sources() const { return sources_; }
    // The materials as they are now. Database errors throw RainError; an unreadable pipe file
    // is not thrown here but answered by every lookup of the source.
    std::shared_ptr<const PipeSeriesSource> Current() const;

    // Lookups through Current(). Database errors and an unreadable pipe file throw RainError.
    PipeDescriptor Descriptor(const QString& name) const;
    QString PipeType(const QString& name) const { return Descriptor(name).PipeType; }
    QStringList MaterialList() const;
    // SelectVerticalPipe on the database's downpipe table; without a database none is found.
    void SelectVerticalPipe(const QString& pipeType, double flow_ls, QString& sizeText,
                            double& capacity_ls) const;
    // Whether the downpipe table lists the pipe type at all: concrete pipes are drainage pipes
    // that never serve as downpipes. True without a database, which has no table to ask.
    bool ServesAsDownpipe(const QString& pipeType) const;
    // What is wrong with a material's definition, as Descriptor read it, for sizing a pipe: named
    // with where it is defined (the file and section, or the database). Empty when usable, and
    // for a name defined nowhere.
    QString DefinitionFault(const QString& name, const PipeDescriptor& pipe, bool byInner) const;
    // Forgets the custom pipe file, for a writer that cannot rely on the file's stamp.
    void Reload() const;

private:
    struct State;

    PipeSources sources_;
    std::unique_ptr<State> state_;
};

// The smallest downpipe of a pipe type whose capacity reaches the flow per pipe (L/s, compared
// at two decimals): size text = its prefix and diameter, capacity in L/s. No such downpipe: an
// empty text and 0. Database errors throw RainError.
void SelectVerticalPipe(FormulaDatabase& db, const QString& pipeType, double flow_ls,
                        QString& sizeText, double& capacity_ls);
