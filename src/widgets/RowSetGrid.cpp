/*
 * Builds the table views over row sets and the delegates that paint and edit their cells. A
 * RowSetGrid wraps a RowSetModel, turns a double-click or Enter into rowChosen, and can move the
 * set's cursor to the selected row. Cell edits pass through RowSetDelegate: date columns get a
 * masked editor, text is limited to the column width and may be checked by a caller's function. A
 * refusal travels as a queued valueRefused signal from refuseCellValue to whatever sayRefusals
 * connected. showColumns and rowSetGrid put a configured grid together.
 */
#include "widgets/RowSetGrid.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QSqlField>

#include "widgets/DateField.h"
#include "config/LaunchContract.h"
#include "data/RowSet.h"
#include "data/RowSetModel.h"
#include "base/UserDialogs.h"

RowSetGrid::RowSetGrid(RowSet *set, QWidget *parent) : QTableView(parent), m_model(new RowSetModel(set, this))
{
    setUp();
}

RowSetGrid::RowSetGrid(RowSetModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setUp();
}

void RowSetGrid::setUp()
{
    setModel(m_model);
    // One whole row is selected at a time and no cell is editable; rowSetGrid loosens the edit
    // triggers for editable grids.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double-click on empty space below the rows gives an invalid index and chooses nothing.
        if (index.isValid())
            Q_EMIT rowChosen(index.row());
    });
}

RowSet *RowSetGrid::rowSet() const
{
    return m_model->rowSet();
}

void RowSetGrid::selectCurrent()
{
    const RowSet *set = rowSet();
    // Nothing is selected when there is no set, the set is closed, or its position is negative (no
    // current row).
    if (set && set->isOpen() && set->position() >= 0) {
        selectRow(set->position());
        scrollTo(m_model->index(set->position(), 0));
    }
}

void RowSetGrid::detach()
{
    m_model->setRowSet(nullptr);
}

void RowSetGrid::setCursorFollowsSelection()
{
    // Each change of the current row first moves the set there, then tells listeners, so they read
    // a set already on that row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && rowSet() && rowSet()->isOpen()) {
            rowSet()->seek(current.row());
            Q_EMIT currentRowMoved(current.row());
        }
    });
}

void RowSetGrid::setDarkTitles()
{
    QHeaderView *titles = horizontalHeader();
    QPalette palette = titles->palette();
    palette.setColor(QPalette::Button, QColor(51, 98, 115));
    palette.setColor(QPalette::ButtonText, Qt::white);
    titles->setPalette(palette);
}

QColor RowSetGrid::oddRow() { return QColor(218, 218, 197); }
QColor RowSetGrid::evenRow() { return QColor(249, 249, 247); }
QColor RowSetGrid::currentRow() { return QColor(255, 182, 108); }

void RowSetGrid::keyPressEvent(QKeyEvent *event)
{
    // Looked up once; used to ask whether anything listens to rowChosen.
    static const QMetaMethod chosen = QMetaMethod::fromSignal(&RowSetGrid::rowChosen);
    // Enter chooses a row only outside cell editing and only when the signal is connected;
    // otherwise QTableView handles the key as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()
        && state() != QAbstractItemView::EditingState && isSignalConnected(chosen)) {
        Q_EMIT rowChosen(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void RowSetGrid::sayRefusals(UserDialogs &dialogs)
{
    // dialogs is captured by reference and must outlive the grid.
    connect(this, &RowSetGrid::valueRefused, this, [&dialogs](const QString &message) {
        dialogs.message(LaunchContract::processTitle(), message, UserDialogs::Icon::Warning);
    });
}

void RowSetGrid::sayPendingRefusals()
{
    // refuseCellValue posts its signal as a queued call on the grid. Delivering the grid's pending
    // MetaCall events now emits it before the caller goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void limitToColumnWidth(QWidget *editor, const QModelIndex &index)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    const RowSet *set = model ? model->rowSet() : nullptr;
    // Only line editors in columns that exist in the set's record are limited.
    if (!edit || !set || index.column() >= set->record().count())
        return;
    const int width = set->textWidth(set->record().fieldName(index.column()));
    // A width of 0 or less means no known limit. A width of 40 sets maxLength to 40, but a lower
    // existing limit is never raised.
    if (width > 0 && width < edit->maxLength())
        edit->setMaxLength(width);
}

void refuseCellValue(QWidget *editor, const QString &message)
{
    // A refused editor that closes afterwards is not refused again.
    if (editor->property("cellRefused").toBool())
        return;
    editor->setProperty("cellRefused", true);
    // The nearest RowSetGrid among the editor's ancestors reports the refusal. With none, the flag
    // is set but nothing is said.
    for (QWidget *w = editor; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<RowSetGrid *>(w)) {
            QMetaObject::invokeMethod(grid, [grid, message] { Q_EMIT grid->valueRefused(message); },
                                      Qt::QueuedConnection);
            return;
        }
    }
}

bool leavesUnfinishedMask(QObject *editor, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || event->type() != QEvent::FocusOut || edit->inputMask().isEmpty() || edit->hasAcceptableInput())
        return false;
    bool typed = false;
    // Only letters or digits count as typed, so an editor that shows just the mask's separators is
    // let go without a refusal.
    for (const QChar c : edit->text())
        typed = typed || c.isLetterOrNumber();
    if (!typed)
        return false;
    // Focus that moves within the editor does not leave it.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == edit)
            return false;
    // Something was typed, the mask is not satisfied, and focus has gone elsewhere: the delegate
    // refuses the text.
    return true;
}

QString refusedDateMessage(const QString &typed)
{
    return QStringLiteral("Data Inválida: ") + typed
           + QStringLiteral("!\r\rDigite um Dia que Exista, no Formato DD/MM/AAAA. A Célula Fica com o Valor Anterior.");
}

QString DateTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Only QDate values get the fixed pattern; other types keep the base delegate's locale
    // display.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return QStyledItemDelegate::displayText(value, locale);
}

RowSetDelegate::RowSetDelegate(RowSetModel *model, const QString &highlightEmptyField, QObject *parent)
    : DateTextDelegate(parent), m_model(model), m_highlight(highlightEmptyField)
{
}

RowSetDelegate::RowSetDelegate(RowSetModel *model, const Colours &colours, QObject *parent)
    : DateTextDelegate(parent), m_model(model), m_colours(colours)
{
}

QColor RowSetDelegate::emptyCell()
{
    return QColor(255, 190, 190);
}

bool RowSetDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The refusal is queued, and the event still reaches the base filter, so Qt closes the editor
    // as usual.
    if (leavesUnfinishedMask(object, event))
        refuseCellValue(static_cast<QWidget *>(object),
                        refusedDateMessage(static_cast<QLineEdit *>(object)->displayText()));
    return DateTextDelegate::eventFilter(object, event);
}

bool RowSetDelegate::isDate(const QModelIndex &index) const
{
    const RowSet *set = m_model->rowSet();
    return set && set->record().field(index.column()).metaType().id() == QMetaType::QDate;
}

void RowSetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const RowSet *set = m_model->rowSet();
    // Row indexes count from 0, so index 0 (row number 1) takes the odd colour and index 1 takes
    // the even one.
    QColor background = index.row() % 2 == 0 ? m_colours.odd : m_colours.even;
    // A cell of the highlighted field turns light red when its displayed text is empty or only
    // spaces. The field name is compared without regard to case.
    if (set && !m_highlight.isEmpty() && set->fieldName(index.column()).compare(m_highlight, Qt::CaseInsensitive) == 0
        && opt.text.trimmed().isEmpty())
        background = emptyCell();
    QColor text(Qt::black);
    // A selected colour of the caller's own also covers the focused cell, and the text stays
    // black.
    if (m_colours.selected.isValid()) {
        if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            background = m_colours.selected;
    } else if (opt.state & QStyle::State_Selected) {
        background = opt.palette.color(QPalette::Highlight);
        text = option.palette.color(QPalette::HighlightedText);
    }
    painter->fillRect(opt.rect, background);
    // Selection, focus and the background brush are cleared, so the base paint only draws the
    // text, in the chosen colour, over the fill made above.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = Qt::NoBrush;
    opt.palette.setColor(QPalette::Text, text);
    // A row whose update status is not Unmodified has pending changes and is drawn bold.
    if (set && set->updateStatus(index.row()) != RowSet::UpdateStatus::Unmodified)
        opt.font.setBold(true);
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget *RowSetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Date fields get a masked date editor. Other columns get the standard editor, limited to the
    // column width.
    if (isDate(index)) {
        auto *date = new MaskedDateEdit(parent);
        date->fitToDate();
        return date;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    limitToColumnWidth(editor, index);
    return editor;
}

void RowSetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *date = qobject_cast<MaskedDateEdit *>(editor)) {
        date->setDate(index.data(Qt::EditRole).toDate());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RowSetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A blank editor writes a null date, an invalid QVariant typed as QDate; otherwise only a real
    // date is written.
    if (auto *date = qobject_cast<MaskedDateEdit *>(editor)) {
        // A date half typed or impossible keeps the cell as it was, and says why.
        if (date->isBlank())
            model->setData(index, QVariant(QMetaType::fromType<QDate>()));
        else if (date->date().isValid())
            model->setData(index, date->date());
        else
            refuseCellValue(editor, refusedDateMessage(date->displayText()));
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && m_check && m_model->rowSet()) {
        const QString field = m_model->rowSet()->record().fieldName(index.column());
        // The check runs only when the text differs from the cell's current value, so leaving an
        // unchanged cell is never refused.
        if (edit->text() != index.data(Qt::EditRole).toString()) {
            if (const QString refused = m_check(field, edit->text()); !refused.isEmpty()) {
                refuseCellValue(editor, refused);
                // Returning without the base setModelData keeps the old value in the model.
                return;
            }
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void showColumns(QTableView *grid, RowSetModel *model, const QList<GridColumn> &columns)
{
    RowSet *set = model->rowSet();
    if (!set)
        return;
    QHeaderView *header = grid->horizontalHeader();
    // First every field is hidden unless listed (names compared without regard to case), and every
    // field is made read-only.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = set->fieldName(c);
        const bool shown = std::any_of(columns.begin(), columns.end(), [&name](const GridColumn &col) {
            return col.field.compare(name, Qt::CaseInsensitive) == 0;
        });
        grid->setColumnHidden(c, !shown);
        model->setReadOnly(name, true);
    }
    int visual = 0;
    // Then each listed field takes its title, editability and width, and moves to the next visual
    // position in list order: [NOME, EMPRESA] puts NOME first and EMPRESA second. A listed field
    // missing from the set is skipped and uses no position.
    for (const GridColumn &col : columns) {
        const int logical = set->fieldIndex(col.field);
        if (logical < 0)
            continue;
        model->setHeader(col.field, col.title);
        model->setReadOnly(col.field, !col.editable);
        header->moveSection(header->visualIndex(logical), visual++);
        grid->setColumnWidth(logical, col.width);
    }
}

RowSetGrid *rowSetGrid(RowSetModel *model, const QString &highlightEmptyField, bool editable, QWidget *parent)
{
    auto *grid = new RowSetGrid(model, parent);
    grid->setObjectName(QStringLiteral("grid"));
    // The delegate is parented to the grid and is deleted with it.
    grid->setItemDelegate(new RowSetDelegate(model, highlightEmptyField, grid));
    // Editable grids open an editor on a double-click, the platform's edit key, or any typed key.
    if (editable)
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    return grid;
}
