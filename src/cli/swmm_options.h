#pragma once

#include "engine/storm/chicago_storm.h"
#include "engine/swmm/swmm_input.h"

#include <QCommandLineParser>
#include <optional>

// The options that write a SWMM input file of a design: --swmm, its storm and its assumptions.
struct SwmmOptions {
    QString path; // empty: no SWMM file asked for
    double stormPeriod_y = 0;
    ChicagoStormInputs storm;
    StormInputTexts stormTexts; // T, Δt and r as typed in --storm
    QString stormPeriodText;    // P as typed in --storm; empty: the design's own
    SwmmSettings settings;
    bool extrapolate = false;
};

void AddSwmmOptions(QCommandLineParser& args, const QString& what);
// The options as given, the storm's P defaulting to defaultPeriod_y; none after printing why
// they are refused (the caller exits with its usage code).
std::optional<SwmmOptions> ReadSwmmOptions(const QCommandLineParser& args, double defaultPeriod_y);
// Whether the storm of the file asked for makes steps and has a return period the calculation
// takes (a refused input, not a usage error), with P, T, Δt and r named as typed: asked before any
// design is made. Without the city only the range of every city is known.
Status CheckSwmmStorm(const SwmmOptions& options, const QString& city = {});
// Writes a made text to the options' path, or prints why it could not be made; false after
// printing why not. A storm taken beyond the range of its formula is named on stderr, and a text
// that could not be made also as the error object on stdout when json is asked for (before any
// result was printed).
bool WriteSwmmText(const Result<QString>& text, const QString& notice, const SwmmOptions& options,
                   bool json = false);
