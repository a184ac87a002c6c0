/*
 * Runs the self test on the calling thread, shows its progress in the window's caption and opens
 * the resulting log in a separate dialog. Events are processed at each progress report, so a
 * second call can arrive while the first is still running. The two share static flags: the inner
 * call only sets the stop flag and returns, and the outer one passes it on at its next report.
 */
#include "ui/self_test_window.h"

#include "common/text_metric.h"
#include "models/main_window_model.h"
#include "models/self_test.h"
#include "storage/formulas/user_formula_entries.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The memo's font metrics share their font engine between copies and fill its caches while
// measuring, so the run's workers take turns with them.
class SerializedTextMetric final : public TextMetric {
public:
    explicit SerializedTextMetric(const TextMetric& metric) : metric_(metric) {}
    int TextWidth(const QString& text) const override {
        const std::lock_guard lock(mutex_);
        return metric_.TextWidth(text);
    }

private:
    const TextMetric& metric_;
    // Mutable because TextWidth is const yet has to lock.
    mutable std::mutex mutex_;
};

} // namespace

void RunSelfTestInWindow(QWidget* window, MainWindowModel& model, const TextMetric& metric) {
    static bool running = false;
    static bool stop = false;
    if (running) {
        stop = true;
        return;
    }
    running = true;
    stop = false;
    const QString caption = window->windowTitle();
    const UserFormulaEntries user = ReadUserFormulaEntries(model.Choice().UserFormulaLines());
    const SerializedTextMetric sharedMetric(metric);
    // Holds pointers to locals of this function, which works because RunSelfTest is given them
    // only for a call that ends before they do.
    const SelfTestData data{&model.Database(), &user, &model.Calculation().Store(),
                            &model.Calculation().Pipes(), &sharedMetric};
    SelfTestOptions options;
    options.mode = model.Controls().mode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SelfTestSummary summary = RunSelfTest(data, options, [&](const SelfTestProgress& p) {
        window->setWindowTitle(p.Caption());
        QApplication::processEvents(); // repaint, and let the shortcut ask for a stop
        return !stop;
    });
    QApplication::restoreOverrideCursor();
    // Cleared before the log opens, so the next press starts a new run instead of asking for a
    // stop.
    running = false;

    QString log = u"MemoError"_s;
    for (const SelfTestError& error : summary.errors)
        log += error.LogText();
    log += u"\r\n"_s + summary.SummaryLines().join(u"\r\n"_s);
    // Built from the final totals only to give the log window a caption in the same form as the
    // progress captions.
    const SelfTestProgress last{
        summary.calculations, summary.elapsed_ms, summary.errors.size(), 0, {}, {}};
    window->setWindowTitle(caption);

    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(last.Caption());
    auto* memo = new QPlainTextEdit(dialog);
    memo->setObjectName(u"MemoError"_s);
    memo->setReadOnly(true);
    memo->setPlainText(log);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(memo);
    dialog->resize(640, 480);
    dialog->show();
}
