#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class HostDatabase;
class UserDialogs;
struct RepairTarget;

// Moves a programme, an action, a budget unit or an expense card to the month
// of a chosen reference. One box per kind of register, all built from the
// table of repair targets.
// Host form: TfrmAcerto
class RegisterRepairWindow : public QDialog {
    Q_OBJECT

public:
    struct Box {
        const RepairTarget *target = nullptr;
        QGroupBox *group = nullptr;
        QLineEdit *code = nullptr;
        QToolButton *search = nullptr;
        QComboBox *reference = nullptr;
        QPushButton *executar = nullptr;
    };

    RegisterRepairWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

    // The box of a target by its name (programa, acao, unidade, ficha).
    const Box *box(const QString &name) const;
    const QList<Box> &boxes() const { return m_boxes; }
    QPushButton *btnVoltar() const { return m_back; }

    // The query window over the box's register; on OK its result goes to the code field.
    void pesquisar(const Box &box);
    void executar(const Box &box);

protected:
    void showEvent(QShowEvent *event) override;

private:
    HostDatabase &m_dm;
    UserDialogs &m_dialogs;
    QList<Box> m_boxes;
    QPushButton *m_back;
    bool m_shown = false;
};
