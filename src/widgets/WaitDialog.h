#pragma once

#include <QDialog>

class QLabel;

// The wait window shown, without modality, around a long piece of work. The
// caller creates it owned by its own window, shows it, calls repaint() and
// destroys it when the work is done.
// Host form: Tfrmaguarde
class WaitDialog : public QDialog {
    Q_OBJECT

public:
    explicit WaitDialog(QWidget *parent = nullptr);
    QLabel *pST() const { return m_pST; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pST;
};
