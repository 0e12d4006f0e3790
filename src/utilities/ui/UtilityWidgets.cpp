/*
 * Builds the shared pieces of the maintenance windows: a styled title band, buttons that Enter
 * does not press, a masked date field and a grid over a RowSetModel. rowSetGrid installs a
 * RowSetDelegate that paints every cell and, for fields whose record type is a date, edits them in
 * a MaskedDateEdit. showColumns then hides, orders, titles and sizes the grid's columns from a
 * GridColumn list and sets which fields are read-only. The delegate asks the model for its RowSet
 * on each call, so a model without one paints plain alternating rows with no highlight or bold.
 */
#include "utilities/ui/UtilityWidgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlField>
#include <QTableView>

#include "data/RowSetModel.h"

QLabel *titleBand(const QString &text, QWidget *parent)
{
    auto *band = new QLabel(text, parent);
    band->setObjectName(QStringLiteral("titleBand"));
    band->setStyleSheet(QStringLiteral("QLabel#titleBand { background: #0f7c80; color: white; padding: 8px 6px; }"));
    QFont font = band->font();
    font.setPixelSize(16);
    font.setBold(true);
    band->setFont(font);
    return band;
}

QPushButton *plainButton(const QString &text, QWidget *parent, int minimumWidth)
{
    auto *button = new QPushButton(text, parent);
    // Neither auto-default nor default, so Enter typed in a dialog's line edit does not trigger
    // this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(minimumWidth);
    return button;
}

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Only digits may be typed in each place and the blank is an underscore, so an untouched field
    // holds no digit at all.
    setInputMask(QStringLiteral("99/99/9999;_"));
    // Wide enough for the ten-character date plus one spare digit's advance and 16 pixels for the
    // frame.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
}

bool MaskedDateEdit::isBlank() const
{
    // Blank means no digit anywhere, so a field with only the day typed is not blank; date() then
    // parses it and gets a null QDate.
    for (const QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

QDate MaskedDateEdit::date() const
{
    if (isBlank())
        return QDate();
    // A partly typed or impossible date, such as 31/02, makes fromString return an invalid QDate.
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void MaskedDateEdit::setDate(const QDate &date)
{
    // An invalid date clears the text, after which isBlank() is true.
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void showColumns(QTableView *grid, RowSetModel *model, const QList<GridColumn> &columns)
{
    RowSet *set = model->rowSet();
    if (!set)
        return;
    QHeaderView *header = grid->horizontalHeader();
    // Every model column is first hidden unless listed (names compared ignoring case) and made
    // read-only; the second loop then sets the editable flag of the listed fields.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = set->fieldName(c);
        const bool shown = std::any_of(columns.begin(), columns.end(), [&name](const GridColumn &col) {
            return col.field.compare(name, Qt::CaseInsensitive) == 0;
        });
        grid->setColumnHidden(c, !shown);
        model->setReadOnly(name, true);
    }
    // visual counts only placed columns, so a listed field the row set lacks takes no place; e.g.
    // columns {B, A} over fields A, B, C put B first, A second and leave C hidden.
    int visual = 0;
    for (const GridColumn &col : columns) {
        const int logical = set->fieldIndex(col.field);
        if (logical < 0)
            continue;
        model->setHeader(col.field, col.title);
        model->setReadOnly(col.field, !col.editable);
        // moveSection works on visual positions, so the logical column's current position is
        // looked up on each pass because earlier moves shift it.
        header->moveSection(header->visualIndex(logical), visual++);
        grid->setColumnWidth(logical, col.width);
    }
}

QTableView *rowSetGrid(RowSetModel *model, const QString &highlightEmptyField, bool editable, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(model);
    grid->setItemDelegate(new RowSetDelegate(model, highlightEmptyField, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only grids open no editor at all; editable ones open it on a double-click, F2 or any
    // typed key.
    grid->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    // A fixed 22-pixel row height; the row-number header is hidden.
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

RowSetDelegate::RowSetDelegate(RowSetModel *model, const QString &highlightEmptyField, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_highlight(highlightEmptyField)
{
}

QColor RowSetDelegate::oddRow()
{
    return QColor(255, 255, 255);
}

QColor RowSetDelegate::evenRow()
{
    return QColor(226, 239, 239);
}

QColor RowSetDelegate::emptyCell()
{
    return QColor(255, 190, 190);
}

QString RowSetDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Dates show as dd/MM/yyyy whatever the locale; other values keep the default text.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return QStyledItemDelegate::displayText(value, locale);
}

bool RowSetDelegate::isDate(const QModelIndex &index) const
{
    const RowSet *set = m_model->rowSet();
    // Decided by the field's type in the record, not by the cell's value, so a null date cell
    // still gets the date editor; false when the model has no row set.
    return set && set->record().field(index.column()).metaType().id() == QMetaType::QDate;
}

void RowSetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const RowSet *set = m_model->rowSet();
    // Rows count from zero: row 0 takes oddRow's white and row 1 evenRow's tint.
    QColor background = index.row() % 2 == 0 ? oddRow() : evenRow();
    if (set && !m_highlight.isEmpty() && set->fieldName(index.column()).compare(m_highlight, Qt::CaseInsensitive) == 0
        && opt.text.trimmed().isEmpty())
        background = emptyCell();
    const bool selected = opt.state & QStyle::State_Selected;
    // The background is painted here; selection, focus and the background brush are then cleared
    // so the style draws only the text, black or in the highlighted-text colour.
    painter->fillRect(opt.rect, selected ? opt.palette.color(QPalette::Highlight) : background);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = Qt::NoBrush;
    opt.palette.setColor(QPalette::Text, selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    QStyleOptionViewItem shown(opt);
    // Any row whose update status is not Unmodified is drawn in bold.
    if (set && set->updateStatus(index.row()) != RowSet::UpdateStatus::Unmodified)
        shown.font.setBold(true);
    QStyledItemDelegate::paint(painter, shown, index);
}

QWidget *RowSetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (isDate(index))
        return new MaskedDateEdit(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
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
    // Blank writes a null QVariant typed as QDate, so the field stays a date column; a valid date
    // is written as it is.
    if (auto *date = qobject_cast<MaskedDateEdit *>(editor)) {
        // A date half typed or impossible keeps the cell as it was.
        if (date->isBlank())
            model->setData(index, QVariant(QMetaType::fromType<QDate>()));
        else if (date->date().isValid())
            model->setData(index, date->date());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
