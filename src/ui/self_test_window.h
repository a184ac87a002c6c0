#pragma once

class MainWindowModel;
class QWidget;
class TextMetric;

// The developer's diagnostic run from the main window (hidden; Ctrl+Alt+Shift+T): every city,
// formula, return period and duration in the checked mode. The window's caption shows the time
// and count after each formula, as the run goes; the log of errors and the totals open in a
// window of their own at the end. The window stays usable for closing the log only: the run
// blocks it, and a second press of the shortcut while it runs stops it.
void RunSelfTestInWindow(QWidget* window, MainWindowModel& model, const TextMetric& metric);
