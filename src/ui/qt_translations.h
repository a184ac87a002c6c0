#pragma once

class QCoreApplication;

// Qt's own texts (the file dialogs, the edit menu of every input, the buttons of message boxes)
// in Chinese, as every text of the program is, whatever language the system is set to. Looked
// for in Qt's translations folder and in a "translations" folder beside the program; false when
// they are not installed (Qt then speaks English).
bool LoadQtChineseTranslations(QCoreApplication& app);
