/*
 * Builds a modal list window: a title band, "Código:" and "Descrição:" fields with a "Pesquisa"
 * button, a ListGrid over the row set of a ReferenceList, a status line, and OK and Voltar
 * buttons. Enter in either field, every user edit of the code, and the button all call pesquisa.
 * pesquisa hands both trimmed texts to the subclass's filter, moves the cursor to the first row
 * and reloads the grid. Each subclass loads its list on its first show through loadList, which
 * reports a missing or damaged file through UserDialogs. The current row is read back with value.
 */
#include "relations/ui/CodePicker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/ListGrid.h"
#include "widgets/WindowParts.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"

namespace {

// Reads a field as trimmed text, so the filters compare values without padding; a stored "  1234 "
// compares as "1234".
QString text(const QSqlRecord &row, const QString &field)
{
    return row.value(field).toString().trimmed();
}

} // namespace

// The list starts unloaded; searches do nothing until a subclass's loadList succeeds.
CodePicker::CodePicker(HostDatabase &dm, UserDialogs &dialogs, ReferenceList::Kind kind, QWidget *parent)
    : ListWindow(parent), m_dm(dm), m_dialogs(dialogs), m_list(kind)
{
    setWindowTitle(caption());

    // The band starts without text; m_title receives its label through the out pointer, and
    // setTitle fills it later.
    QFrame *band = titleBand(QString(), this, registerBand(2), &m_title);

    auto *codeLabel = new QLabel(QStringLiteral("Código:"), this);
    auto *descriptionLabel = new QLabel(QStringLiteral("Descrição:"), this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edCodigo"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("edDescricao"));
    m_search = plainButton(QStringLiteral("Pesquisa"), this, QStringLiteral("btnPesquisa"));
    m_search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // The event filter installed here catches the Down arrow in either field; see eventFilter.
    for (QLineEdit *field : {m_code, m_description}) {
        connect(field, &QLineEdit::returnPressed, this, &CodePicker::pesquisa);
        field->installEventFilter(this);
    }
    // Only the code field searches as the user types, while the description waits for Enter or the
    // button. textEdited fires on user edits only, so setText (as in presetCode) starts no search.
    connect(m_code, &QLineEdit::textEdited, this, &CodePicker::pesquisa);
    connect(m_search, &QPushButton::clicked, this, &CodePicker::pesquisa);

    // The grid reads the row set owned by m_list through a pointer; the grid does not own it.
    m_grid = new ListGrid(&m_list.rows(), this);
    m_grid->setObjectName(QStringLiteral("grdLista"));
    setList(m_grid);

    m_status = statusLine(QStringLiteral("lblStatus"), this);
    createButtons({});

    auto *fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(descriptionLabel, 1, 0);
    fields->addWidget(m_description, 1, 1);
    fields->addWidget(m_search, 1, 2);
    fields->setColumnStretch(1, 1);
    // Kept in a member so subclasses can add buttons through buttonRow.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(btnOk());
    m_buttons->addWidget(btnVoltar());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    layout->addLayout(m_buttons);
    resize(640, 480);
}

CodePicker::~CodePicker()
{
    // The list's rows belong to m_list, which goes before the base.
    m_grid->detach();
}

void CodePicker::setTitle(const QString &title)
{
    m_title->setText(title);
}

void CodePicker::setStatus(const QString &status)
{
    m_status->setText(status);
}

QVariant CodePicker::value(const QString &field) const
{
    // rows() has no const overload, so the cast is needed; the set is only read here.
    RowSet &rows = const_cast<ReferenceList &>(m_list).rows();
    // An unopened or empty set gives a null QVariant rather than reading past the rows.
    return rows.isOpen() && !rows.isEmpty() ? rows.value(field) : QVariant();
}

void CodePicker::pesquisa()
{
    // Before the list is loaded there are no rows to filter, so typing or clicking early has no
    // effect.
    if (!m_list.isLoaded())
        return;
    filter(m_code->text().trimmed(), m_description->text().trimmed());
    // The filter can leave the cursor off any visible row, so it goes back to the first filtered
    // row, and reload then selects that row.
    m_list.rows().first();
    m_grid->reload();
}

QString CodePicker::caption()
{
    return QStringLiteral("LISTA");
}

QString CodePicker::missingFileMessage()
{
    return QStringLiteral("Arquivo XML não encontrado, faça o Download do Módulo:\r\rArquivos Auxiliares "
                          "(Tabdef)\r\rInstale a Atualização ");
}

QString CodePicker::damagedFileMessage(const QString &error)
{
    return QStringLiteral("O arquivo XML não pôde ser lido:\r\r") + error
           + QStringLiteral("\r\rFaça o Download do Módulo: Arquivos Auxiliares (Tabdef)");
}

bool CodePicker::loadList()
{
    QString error;
    // The file is looked for in the tables folder of the host database's environment.
    switch (m_list.load(ReferenceList::tablesFolder(m_dm.environment()), &error)) {
    case ReferenceList::Load::Loaded:
        m_grid->reload();
        return true;
    case ReferenceList::Load::Missing:
        m_dialogs.message(QStringLiteral("ATENÇÃO"), missingFileMessage(), UserDialogs::Icon::Information);
        break;
    case ReferenceList::Load::Damaged:
        m_dialogs.message(QStringLiteral("ATENÇÃO"), damagedFileMessage(error), UserDialogs::Icon::Error);
        break;
    }
    // The grid is reloaded on failure too, so it matches whatever the list holds after the failed
    // load.
    m_grid->reload();
    return false;
}

bool CodePicker::eventFilter(QObject *watched, QEvent *event)
{
    // Down in either field moves focus into the grid and is consumed, so the line edit never sees
    // it; every other event goes to QDialog's filter.
    if ((watched == m_code || watched == m_description) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

RevenueCodePicker::RevenueCodePicker(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : CodePicker(dm, dialogs, ReferenceList::Kind::Revenue, parent)
{
    setObjectName(QStringLiteral("FLista"));
    grid()->listModel()->setHeader(QStringLiteral("CODIGO"), QStringLiteral(" Código"));
    grid()->listModel()->setHeader(QStringLiteral("DESCRICAO"), QStringLiteral(" Descrição"));
    // The list is read as it comes; titles do not sort it.
    grid()->horizontalHeader()->setSectionsClickable(false);
}

void RevenueCodePicker::presetCode(const QString &code, bool editable)
{
    // setText starts no search here, because textEdited does not fire for it; showEvent runs the
    // search for a preset code.
    edCodigo()->setText(code);
    edCodigo()->setEnabled(editable);
}

// Runs its setup once, on the first show. Only kinds "11" and "15" load the list. For any other
// kind, such as "12", the grid stays empty and pesquisa returns at once, because the list never
// loads.
void RevenueCodePicker::showEvent(QShowEvent *event)
{
    CodePicker::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_kind != QLatin1String("11") && m_kind != QLatin1String("15"))
        return;
    if (!loadList())
        return;
    grid()->setColumnWidth(0, 120);
    // A preset code is searched at once, so the list opens already narrowed to it.
    if (!edCodigo()->text().isEmpty())
        pesquisa();
    // A code field locked by presetCode cannot take focus, so focus goes to the description
    // instead.
    if (edCodigo()->isEnabled())
        edCodigo()->setFocus(Qt::OtherFocusReason);
    else
        edDescricao()->setFocus(Qt::OtherFocusReason);
}

void RevenueCodePicker::setVisible(bool visible)
{
    // The dialog hands its focus field a Tab focus on showing, which selects
    // the preset code: the first key typed would replace it.
    CodePicker::setVisible(visible);
    // Only a focused code field is touched. A preset "1112" ends with its cursor after the last
    // "2" and no selection.
    if (visible && focusWidget() == edCodigo()) {
        edCodigo()->deselect();
        edCodigo()->setCursorPosition(int(edCodigo()->text().size()));
    }
}

// With both texts empty the filter is cleared and the whole list shows. Otherwise the code is a
// prefix of the trimmed CODIGO and the description is a case-insensitive substring of DESCRICAO.
// With code "11" and description "imp", a row 1112 "Impostos" passes and a row 2112 fails.
void RevenueCodePicker::filter(const QString &code, const QString &description)
{
    RowSet &rows = list().rows();
    if (code.isEmpty() && description.isEmpty()) {
        rows.clearFilter();
        return;
    }
    const QString upper = description.toUpper();
    // The lambda holds copies of the texts, so later edits to the fields do not change the active
    // filter until the next search.
    rows.setFilter([code, upper](const QSqlRecord &row) {
        if (!code.isEmpty() && !text(row, QStringLiteral("CODIGO")).startsWith(code))
            return false;
        return upper.isEmpty() || text(row, QStringLiteral("DESCRICAO")).toUpper().contains(upper);
    });
}

SubElementPicker::SubElementPicker(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : CodePicker(dm, dialogs, ReferenceList::Kind::SubElement, parent)
{
    setObjectName(QStringLiteral("FListaCATEC"));
    // No title-bar buttons: the window is left with OK or Voltar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setTitle(QStringLiteral(" Relação de Categorias Econômicas"));
    grid()->listModel()->setHeader(QStringLiteral("ELEMENTO"), QStringLiteral(" Elemento"));
    grid()->listModel()->setHeader(QStringLiteral("SUB"), QStringLiteral("Desdobro"));
    grid()->listModel()->setHeader(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    m_help = plainButton(QStringLiteral("&Ajuda"), this, QStringLiteral("btnAjuda"));
    m_help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    // Index 0 comes before the stretch added in the base constructor, so Ajuda sits at the far
    // left and OK and Voltar stay on the right.
    buttonRow()->insertWidget(0, m_help);
    connect(m_help, &QPushButton::clicked, this, [this] {
        this->dialogs().message(QStringLiteral("ATENÇÃO"), helpMessage(), UserDialogs::Icon::Information);
    });
}

// Trimmed because the filter compares against trimmed row values from text.
void SubElementPicker::setCategory(const QString &elemento, const QString &desdobro)
{
    m_elemento = elemento.trimmed();
    m_desdobro = desdobro.trimmed();
}

QString SubElementPicker::helpMessage()
{
    return QStringLiteral("Atulize o Arquivo XML, faça o Download do Módulo:\r\rArquivos Auxiliares (Tabdef)\r\rInstale "
                          "o Aplicativo ");
}

// Runs its setup once, on the first show. The list is narrowed to the element. If that leaves no
// rows, the filter is dropped and the whole list shows. A given desdobro gets a leading "0" before
// the SUB lookup, so "5" is sought as "05".
void SubElementPicker::showEvent(QShowEvent *event)
{
    CodePicker::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!loadList())
        return;
    RowSet &rows = list().rows();
    filter(QString(), QString());
    if (rows.isEmpty())
        rows.clearFilter();
    rows.first();
    if (!m_desdobro.isEmpty())
        rows.locate(QStringLiteral("SUB"), QStringLiteral("0") + m_desdobro);
    grid()->setColumnWidth(0, 80);
    grid()->setColumnWidth(1, 80);
    grid()->reload();
    grid()->setFocus(Qt::OtherFocusReason);
}

// Every search keeps only rows whose trimmed ELEMENTO equals m_elemento, even with both texts
// empty. A non-empty code is matched as a prefix of SUB and the description is then ignored. With
// element "30" and code "0", only rows of element 30 whose SUB starts with "0" remain.
void SubElementPicker::filter(const QString &code, const QString &description)
{
    const QString elemento = m_elemento;
    const QString upper = description.toUpper();
    list().rows().setFilter([elemento, code, upper](const QSqlRecord &row) {
        if (text(row, QStringLiteral("ELEMENTO")) != elemento)
            return false;
        if (!code.isEmpty())
            return text(row, QStringLiteral("SUB")).startsWith(code);
        return upper.isEmpty() || text(row, QStringLiteral("DESCRICAO")).toUpper().contains(upper);
    });
}
