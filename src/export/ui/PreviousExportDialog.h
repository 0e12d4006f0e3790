#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Comparar com a exportação anterior": the comparison of the month's set
// with the one it replaced, as sagres-diff prints it, read-only.
class PreviousExportDialog : public QDialog {
    Q_OBJECT

public:
    PreviousExportDialog(const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *texto() const { return m_text; }

private:
    QPlainTextEdit *m_text = nullptr;
};
