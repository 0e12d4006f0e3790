/*
 * Dialog that edits the TCE code tied to each economic category, with CategoryRelations holding
 * the rows and RelationGrid showing them. The first show loads the reference list and the rows. A
 * code can be typed through a mask, picked with SubElementPicker by F2 or double-click, or cleared
 * from the context menu, and each change goes through the editor. Saving writes the rows through
 * the editor and then reloads everything, and the unsaved-edits guard is given a check over the
 * grid and the rows.
 */
#include "relations/ui/CategoryRelationsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/UnsavedEditsGuard.h"
#include "widgets/WindowParts.h"
#include "widgets/WindowRegistry.h"
#include "config/LaunchContract.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RelationGrid.h"

namespace {

// Column names used in several of the grid's callbacks.
const QString CodTce = QStringLiteral("COD_TCE");
const QString Description = QStringLiteral("NDESDO_TCE");

} // namespace

CategoryRelationsWindow::CategoryRelationsWindow(WindowContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(context.dm)
{
    setObjectName(QStringLiteral("FrmRelacionarCATEC"));
    setWindowTitle(caption());
    QFrame *band = titleBand(QStringLiteral("   Relação de Categorias Econômicas Utilizadas"), this, registerBand(), &m_title);

    // The grid reads the editor's rows through a pointer, so the destructor detaches it before
    // those rows go.
    m_grid = new RelationGrid(&m_editor.rows(), this);
    m_grid->setObjectName(QStringLiteral("grdCategorias"));
    m_grid->setColumns({{QStringLiteral("CATEC"), QStringLiteral("Categoria ZELT")},
                        {QStringLiteral("ELEMENTO"), QStringLiteral("Elem.")},
                        {QStringLiteral("DESDOBRO"), QStringLiteral("Desd.")},
                        {QStringLiteral("NOME"), QStringLiteral("Descrição da Categoria ZELT")},
                        {CodTce, QStringLiteral("Categoria TCE")},
                        {Description, QStringLiteral("Descrição da Categoria TCE")}});
    // The TCE description is worked out per row by the editor, not read from a stored column.
    m_grid->gridModel()->setComputed(Description, [this](int row) { return QVariant(m_editor.description(row)); });
    // Double-click picks, as F2 does; typing edits the code.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    TextCellDelegate::Options code;
    // Qt mask of nine required digits grouped 1.1.2.2.3, with '_' shown for blanks.
    code.inputMask = QStringLiteral("9.9.99.99.999;_");
    code.alignment = Qt::AlignCenter;
    // The cell always accepts the text. A code outside the list is reported by codigoDigitado
    // rather than refused.
    code.commit = [this](const QModelIndex &index, const QString &text) {
        codigoDigitado(index.row(), text);
        return true;
    };
    // Column 4 is COD_TCE, the fifth column set above.
    m_grid->setItemDelegateForColumn(4, new TextCellDelegate(code, m_grid));
    m_grid->setAlignment(CodTce, Qt::AlignCenter);
    // Only COD_TCE cells are marked, and only when the editor finds the code empty or not in the
    // list.
    m_grid->setMissing([this](int row, const QString &field) {
        if (field != CodTce)
            return false;
        const CategoryRelations::CodeCheck c = m_editor.check(row);
        return c == CategoryRelations::CodeCheck::Empty || c == CategoryRelations::CodeCheck::Unlisted;
    });
    // Five widths for six columns; the TCE description takes what the grid leaves it.
    m_grid->setWidths({100, 45, 45, 260, 110});
    m_grid->sayRefusals(m_context.dialogs);
    connect(m_grid, &RelationGrid::pickRequested, this, &CategoryRelationsWindow::localizar);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &CategoryRelationsWindow::localizar);

    m_menu = new QMenu(m_grid);
    m_menu->setObjectName(QStringLiteral("pmCategoria"));
    m_menu->addAction(QStringLiteral("Limpara Categoria TCE"), this, &CategoryRelationsWindow::limparCategoria);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });

    auto *f2 = new QLabel(QStringLiteral("F2 (Duplo Clique)- para Localizar TCE"), this);
    QFont bold = f2->font();
    bold.setBold(true);
    f2->setFont(bold);
    auto *arrows = new QLabel(QStringLiteral("Setas de Direção = Navegação"), this);
    m_save = plainButton(QStringLiteral("&Salvar"), this, QStringLiteral("btnSalvar"), 104, 30);
    m_cancel = plainButton(QStringLiteral("Cancelar"), this, QStringLiteral("btnCancelar"), 104, 30);
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(m_save, &QPushButton::clicked, this, &CategoryRelationsWindow::salvar);
    connect(m_cancel, &QPushButton::clicked, this, &CategoryRelationsWindow::reject);

    auto *footer = new QHBoxLayout;
    footer->addWidget(f2);
    footer->addSpacing(24);
    footer->addWidget(arrows);
    footer->addStretch(1);
    footer->addWidget(m_save);
    footer->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(band);
    layout->addWidget(m_grid, 1);
    layout->addLayout(footer);
    resize(960, 560);
    // The guard asks whether the grid or the rows hold edits not yet saved.
    guardUnsavedEdits(this, m_context.dialogs, [this] { return holdsUnsavedEdits(m_grid, m_editor.rows()); });
}

CategoryRelationsWindow::~CategoryRelationsWindow()
{
    // m_editor is destroyed before the QDialog base deletes its child grid, so the grid lets go of
    // the rows first.
    m_grid->detach();
}

QString CategoryRelationsWindow::caption()
{
    return QStringLiteral("Relacionamento das Categorias Econômicas - SAGRES");
}

void CategoryRelationsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads only on the first show, so showing the dialog again does not reload and drop edits.
    if (m_shown)
        return;
    m_shown = true;
    open();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CategoryRelationsWindow::open()
{
    QString error;
    // A damaged reference list is reported, but the rows are still opened.
    if (m_editor.loadList(&error) == ReferenceList::Load::Damaged)
        m_context.dialogs.message(QStringLiteral("ATENÇÃO"), CodePicker::damagedFileMessage(error),
                                  UserDialogs::Icon::Error);
    if (!m_editor.open(&error))
        m_context.dm.handleDatabaseError(error);
    // The rows start on the first row. When focusKey names a category, locate then moves to that
    // category.
    m_editor.rows().first();
    // Opened for one category (a finding of the export): start on it.
    if (!m_context.focusKey.isEmpty())
        m_editor.rows().locate(QStringLiteral("CATEC"), m_context.focusKey);
    m_grid->reload();
}

void CategoryRelationsWindow::codigoDigitado(int row, const QString &code)
{
    // The code is applied only once the row is current; an out-of-range row changes nothing.
    if (!m_editor.rows().seek(row))
        return;
    // The message only informs. The typed code stays as setCode left it, and the grid marks it.
    if (m_editor.setCode(code) == CategoryRelations::CodeCheck::Unlisted)
        m_context.dialogs.message(CategoryRelations::unlistedCaption(), CategoryRelations::unlistedMessage(),
                                  UserDialogs::Icon::Information);
    // Called while the cell's editor hands over its text: repaint, no reset.
    m_grid->viewport()->update();
}

void CategoryRelationsWindow::localizar()
{
    RowSet &rows = m_editor.rows();
    // A code still being typed is committed first, so it is not lost when the picker opens.
    m_grid->commitEdit();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // The position is taken before the picker runs and sought again before pick, so the code lands
    // on the row the picker was opened for.
    const int row = rows.position();
    SubElementPicker picker(m_context.dm, m_context.dialogs, this);
    // The picker is narrowed to the row's element and sub-item, and its status line names the
    // category, its element and its name.
    picker.setCategory(rows.value(QStringLiteral("ELEMENTO")).toString(), rows.value(QStringLiteral("DESDOBRO")).toString());
    picker.setStatus(rows.value(QStringLiteral("CATEC")).toString() + QStringLiteral(" - ELEMENTO (")
                     + rows.value(QStringLiteral("ELEMENTO")).toString() + QStringLiteral(")  ")
                     + rows.value(QStringLiteral("NOME")).toString());
    // Cancel, an empty picker list or a failed seek leaves the row as it was. The grid is reloaded
    // in every case.
    if (showBackdrop(&picker) == kResultOk && !picker.list().rows().isEmpty() && rows.seek(row))
        m_editor.pick(picker.value(QStringLiteral("SUB")).toString(), picker.value(QStringLiteral("DESCRICAO")).toString());
    m_grid->reload();
}

void CategoryRelationsWindow::limparCategoria()
{
    // The code is cleared on the current row, after any typed code is committed.
    m_grid->commitEdit();
    m_editor.clearCode();
    m_grid->reload();
}

void CategoryRelationsWindow::salvar()
{
    m_grid->commitEdit();
    if (!m_editor.rows().isOpen() || m_editor.rows().isEmpty())
        return;
    QString error;
    // The busy indicator lives only inside the lambda, so it ends before either message is shown.
    const bool saved = [this, &error] {
        const UserDialogs::Busy busy(m_context.dialogs);
        return m_editor.save(&error);
    }();
    // On failure the grid is reloaded to show the rows as the editor holds them, and the rows are
    // not reopened.
    if (!saved) {
        m_context.dm.handleDatabaseError(error);
        m_grid->reload();
        return;
    }
    m_editor.rows().first();
    m_grid->reload();
    m_context.dialogs.message(LaunchContract::processTitle(), CategoryRelations::savedMessage(),
                              UserDialogs::Icon::Information);
    // After a save the rows are read again, starting on the first row, or on focusKey's category
    // when one is set.
    open();
}
