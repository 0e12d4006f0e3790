#pragma once

#include <QDialog>

#include "relations/RegisterEditor.h"

class ListGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class RecordForm;
class StyledGlyphButton;
class RegisterSetStore;
struct WindowContext;

// The register sets of the context, made at the first call.
RegisterSetStore &sharedRegisterSets(WindowContext &context);

// The editing window the registers share: a command bar ("&Inserir",
// "&Alterar", "&Excluir"), the four navigation buttons, "&Ok", "&Cancelar"
// and "&Voltar", a list to pick rows from and a form over the edited row,
// switched between browse and edit mode by the shared routine.
//
// Subclasses create their fields in form(), place the buttons and the list,
// and say which list opens first, which list the navigation buttons move
// through and what must be filled before a save.
class RegisterWindow : public QDialog {
    Q_OBJECT

public:
    ~RegisterWindow() override;

    RegisterEditor &editor() { return m_editor; }
    RecordForm &form() const { return *m_form; }
    ListGrid *grid() const { return m_grid; }
    bool inEditMode() const { return m_editMode; }

    QPushButton *btnInserir() const;
    QPushButton *btnAlterar() const;
    QPushButton *btnExcluir() const;
    QPushButton *btnOk() const;
    QPushButton *btnCancelar() const;
    QPushButton *btnVoltar() const;
    QPushButton *btnPrimeiro() const;
    QPushButton *btnAnterior() const;
    QPushButton *btnProximo() const;
    QPushButton *btnUltimo() const;

    void inserir();
    void alterar();
    void ok();
    void cancelar();
    void excluir();
    void voltar();
    void navigate(RegisterEditor::Move move);
    // The list's row, loaded into the form (a double-click on it).
    void loadListRow(int row);

protected:
    RegisterWindow(WindowContext &context, RowSet &edited, QWidget *parent);

    WindowContext &context() const { return m_context; }
    // Creates the list over the editor's list set; call once.
    ListGrid *createGrid(QWidget *parent);
    // A button of the command bars; tag as the browse/edit switch reads it
    // (0 browse mode only, 66 edit mode only).
    StyledGlyphButton *button(const QString &name, const QString &text, int tag);
    // "&Inserir", "&Alterar", "&Excluir", then whatever the caller adds.
    QHBoxLayout *commandBar();
    // The navigation buttons, then "&Ok", "&Cancelar" and "&Voltar" at the right.
    QHBoxLayout *bottomBar();

    virtual ListQuery openingQuery() const = 0;
    virtual ListQuery navigationQuery() const = 0;
    // Before a save: false after telling the user what is missing.
    virtual bool checkRequired() { return true; }
    // The field that takes the focus when editing starts.
    virtual void focusFirstField() = 0;
    // After the list was opened again.
    virtual void listOpened() {}

    void setBrowseMode();
    void setEditMode();
    void showRow();
    bool openList(const ListQuery &query);
    void listChanged();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    WindowContext &m_context;
    RegisterEditor m_editor;
    RecordForm *m_form;
    ListGrid *m_grid = nullptr;
    bool m_editMode = false;
    bool m_opened = false;
    StyledGlyphButton *m_inserir, *m_alterar, *m_excluir, *m_ok, *m_cancelar, *m_voltar;
    StyledGlyphButton *m_first, *m_prior, *m_next, *m_last;
};
