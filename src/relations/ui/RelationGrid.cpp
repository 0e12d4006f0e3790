/*
 * Provides a cell-editing grid over a RowSet and a text delegate for its cells. RelationGrid keeps
 * the view's current cell and the set's position in step: moving the current index seeks the set
 * and emits currentRowMoved, and reload() refreshes the model, then restores column widths and the
 * current cell from the set. Through a callback on the model it colours missing cells, the current
 * row and alternate rows, and it turns F2 into pickRequested. TextCellDelegate edits cells in a
 * QLineEdit with optional mask, length and digit limits, passes the text through optional check
 * and commit hooks, and can draw a "..." button that runs a hook.
 */
#include "relations/ui/RelationGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "data/RowSet.h"
#include "data/RowSetModel.h"

RelationGrid::RelationGrid(RowSet *set, QWidget *parent) : RowSetGrid(set, parent)
{
    // Single cells, not whole rows, become current, so editing works cell by cell.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // F2 belongs to the pickers; typing or a double-click starts editing.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setStretchLastSection(true);
    setDarkTitles();
    // The model asks cellStyle for every styled role, so colours and bold follow the set's
    // position without relying on the view's selection.
    listModel()->setCellStyle([this](int row, const QString &field, int role) { return cellStyle(row, field, role); });
}

void RelationGrid::setColumns(const QList<QPair<QString, QString>> &columns)
{
    // Each pair is field then header text; the list's order is the column order.
    QStringList fields;
    for (const auto &c : columns) {
        fields << c.first;
        listModel()->setHeader(c.first, c.second);
    }
    listModel()->setColumns(fields);
}

void RelationGrid::reload()
{
    // With no current index the column is -1, so qMax falls back to the first column.
    const int column = qMax(currentIndex().column(), 0);
    RowSetModel *model = listModel();
    model->refresh();
    // Columns exist only once the set is open; a reset forgets their widths.
    for (int c = 0; c < m_widths.size() && c < model->columnCount(); ++c)
        setColumnWidth(c, m_widths.at(c));
    // The current cell and the scroll position are taken from the set's position, not from
    // whatever the view kept through the reset.
    selectCurrent();
    if (rowSet() && rowSet()->isOpen() && rowSet()->position() >= 0)
        setCurrentIndex(model->index(rowSet()->position(), column));
}

void RelationGrid::selectCurrent()
{
    const RowSet *set = rowSet();
    if (set && set->isOpen() && set->position() >= 0) {
        // Keeps the column the user was in and moves only the row.
        const int column = qMax(currentIndex().column(), 0);
        const QModelIndex at = listModel()->index(set->position(), column);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
}

void RelationGrid::commitEdit()
{
    // Outside editing there is no editor to commit.
    if (state() != QAbstractItemView::EditingState)
        return;
    // A closed editor waits hidden for its deletion; it is no longer ours.
    if (QWidget *editor = indexWidget(currentIndex()); editor && editor->isVisible()) {
        // The typed text goes through setModelData before the editor closes, so its checks and
        // refusals apply.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Runs whether or not a visible editor was found.
    sayPendingRefusals();
}

QColor RelationGrid::missingCell() { return QColor(255, 200, 200); }
QColor RelationGrid::missingCurrentCell() { return QColor(230, 40, 40); }

void RelationGrid::setMissing(Missing missing)
{
    m_missing = std::move(missing);
}

void RelationGrid::setAlignment(const QString &field, Qt::Alignment alignment)
{
    m_alignment.insert(field, alignment);
}

QVariant RelationGrid::cellStyle(int row, const QString &field, int role) const
{
    const RowSet *set = rowSet();
    const bool current = set && set->position() == row;
    switch (role) {
    case Qt::BackgroundRole:
        // A missing cell is light red, or strong red on the current row, and this takes precedence
        // over the current-row and alternating colours.
        if (m_missing && m_missing(row, field))
            return current ? missingCurrentCell() : missingCell();
        if (current)
            return currentRow();
        // Row 0, the first row shown, gets oddRow(); row 1 gets evenRow().
        return row % 2 == 0 ? oddRow() : evenRow();
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::FontRole:
        // Only cells of the set's current row are bold; other rows use the view's font.
        if (current) {
            QFont bold = font();
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (const auto a = m_alignment.constFind(field); a != m_alignment.cend())
            return int(*a);
        return QVariant();
    default:
        return QVariant();
    }
}

void RelationGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Q_EMIT pickRequested();
        return;
    case Qt::Key_Insert:
        // Rows are never added here.
        return;
    default:
        RowSetGrid::keyPressEvent(event);
    }
}

void RelationGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    RowSetGrid::currentChanged(current, previous);
    RowSet *set = rowSet();
    if (!current.isValid() || !set || !set->isOpen())
        return;
    // The set follows the view; if the seek fails, the view has moved but no signal goes out.
    if (current.row() != set->position() && !set->seek(current.row()))
        return;
    // The row's colour and bold depend on the set's position, so both the old and the new row must
    // be repainted.
    if (current.row() != previous.row())
        viewport()->update();
    // Emitted only once the set is on the row, so listeners read the right row.
    Q_EMIT currentRowMoved(current.row());
}

TextCellDelegate::TextCellDelegate(Options options, QObject *parent)
    : QStyledItemDelegate(parent), m_options(std::move(options))
{
}

QWidget *TextCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(m_options.alignment);
    // An input mask is applied only when one is given; setModelData applies its check for
    // incomplete codes only in the same case.
    if (!m_options.inputMask.isEmpty())
        edit->setInputMask(m_options.inputMask);
    if (m_options.maxLength > 0)
        edit->setMaxLength(m_options.maxLength);
    if (m_options.digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    limitToColumnWidth(edit, index);
    return edit;
}

void TextCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // A key that started the edit is already in the field; keep it.
    if (edit->isModified())
        return;
    edit->setText(text);
}

void TextCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    QString text = edit->text();
    // With a mask, text that has no digit counts as blank and is cleared; text with some digits
    // but short of the mask is refused, and the cell keeps its old value.
    if (!m_options.inputMask.isEmpty()) {
        bool anyDigit = false;
        for (const QChar c : text)
            anyDigit = anyDigit || c.isDigit();
        if (!anyDigit)
            text.clear();
        else if (!edit->hasAcceptableInput()) {
            refuseCellValue(editor, incompleteCodeMessage(edit->displayText()));
            return;
        }
    }
    // Unchanged text is neither checked nor written.
    if (text == index.data(Qt::EditRole).toString())
        return;
    if (m_options.check) {
        // The check returns an empty string to accept, or the message that refuses.
        if (const QString refused = m_options.check(index, text); !refused.isEmpty()) {
            refuseCellValue(editor, refused);
            return;
        }
    }
    // A commit hook takes over the write completely; otherwise empty text is stored as null, not
    // as an empty string.
    if (m_options.commit)
        m_options.commit(index, text);
    else
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

void TextCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    QRect r = option.rect;
    if (m_options.button)
        r.setRight(buttonRect(option.rect).left() - 1);
    editor->setGeometry(r);
}

bool TextCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // When the helper reports that an unfinished masked code is being left, the refusal is raised,
    // and the event still goes on to the base filter.
    if (leavesUnfinishedMask(object, event))
        refuseCellValue(static_cast<QWidget *>(object),
                        incompleteCodeMessage(static_cast<QLineEdit *>(object)->displayText()));
    return QStyledItemDelegate::eventFilter(object, event);
}

QString TextCellDelegate::incompleteCodeMessage(const QString &typed)
{
    return QStringLiteral("Código Incompleto: ") + typed
           + QStringLiteral("!\r\rPreencha Todos os Dígitos do Código. A Célula Fica com o Valor Anterior.");
}

QRect TextCellDelegate::buttonRect(const QRect &cell)
{
    // With a cell from x=100 to 199, w is 22 and the button spans 178 to 199; a cell narrower than
    // 22 is all button.
    const int w = qMin(22, cell.width());
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem text = option;
    // The text area is narrowed like the editor, so text never runs under the button.
    if (m_options.button)
        text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    if (!m_options.button)
        return;
    QStyleOptionButton b;
    b.rect = buttonRect(option.rect);
    b.text = QStringLiteral("...");
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    // The view's own style draws the button when there is one; otherwise the application style
    // does.
    const QWidget *w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, painter, w);
}

bool TextCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // A left-button release inside the button runs the hook and consumes the event.
    if (m_options.button && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            m_options.button(index);
            return true;
        }
    }
    // Presses and double-clicks inside the button are consumed so they do not start an edit, which
    // a double-click would otherwise do.
    if (m_options.button && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (buttonRect(option.rect).contains(mouse->position().toPoint()))
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
