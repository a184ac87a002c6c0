#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTextCursor;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// Where the manual speaks of a control: the number of the section ("2.2") and a phrase in it
// (empty: the section's start). Controls without a place of their own open the manual's start.
struct HelpTopic {
    QString section;
    QString phrase;
};
HelpTopic HelpTopicFor(const QString& controlName);

// The user manual inside the program, so that help needs no browser: the text, its contents as
// a tree, and a search that marks every place found.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads the manual (a self-contained HTML file); false with nothing shown when it cannot be
    // read.
    bool Load(const QString& htmlPath);
    // Scrolls to a section and selects the phrase there; false when either is not found (the
    // window then stays where it was).
    bool Show(const HelpTopic& topic);
    // Finds the text from the cursor on, forwards or backwards, going round at the end; every
    // place found is marked. The number of places.
    int Find(const QString& text, bool backwards = false);

    QTextBrowser* Browser() const { return browser_; }
    QTreeWidget* Contents() const { return contents_; }
    QString SelectedText() const;

private:
    void BuildContents();
    void GoToBlock(int position);
    void MarkAll(const QString& text);
    void ShowNearTop(const QTextCursor& found);

    QTreeWidget* contents_;
    QTextBrowser* browser_;
    QLineEdit* search_;
    QLabel* found_;
};
