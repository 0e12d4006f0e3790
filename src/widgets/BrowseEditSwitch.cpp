#include "widgets/BrowseEditSwitch.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "widgets/ControlKinds.h"
#include "widgets/DateField.h"

// The switch, control kind by control kind. The first column is the kind of
// the original design, the second the Qt class that plays it here; a class
// derived from one listed fits that row. The kinds are tested in this order,
// so the three button kinds stay apart although all derive from QPushButton.
//
// | design kind                          | Qt class                     | browse          | edit            |
// |--------------------------------------|------------------------------|-----------------|-----------------|
// | date field, tag 99                   | QDateTimeEdit, DateField     | unchanged       | unchanged       |
// | date field, other tag                | QDateTimeEdit, DateField     | disabled, grey  | enabled, window |
// | styled text field                    | StyledEdit                   | unchanged       | unchanged       |
// | text field (plain, masked, bound)    | QLineEdit                    | disabled, grey  | enabled, window |
// | memo                                 | QPlainTextEdit, QTextEdit    | disabled, grey  | enabled, window |
// | drop-down list (plain, bound)        | QComboBox                    | disabled, grey  | enabled, window |
// | check box (plain, bound)             | QCheckBox                    | disabled        | enabled         |
// | radio group                          | RadioGroup                   | disabled        | enabled         |
// | styled radio group                   | StyledRadioGroup             | unchanged       | enabled         |
// | flat speed button                    | QToolButton                  | disabled        | enabled         |
// | data grid                            | QTableView                   | enabled         | disabled        |
// | styled glyph button                  | StyledGlyphButton            | by name and tag (below)           |
// | glyph button "BTNOK"/"BTNCANCEL", any case | GlyphButton            | disabled        | enabled         |
// | other glyph button                   | GlyphButton                  | enabled         | disabled        |
// | push button "btnOK"/"btncancel", exact case | QPushButton           | disabled        | enabled         |
// | other push button                    | QPushButton                  | enabled         | disabled        |
//
// Styled glyph buttons ("named": "BTNOK", "BTAUX" or "BTNCANCEL", any case):
// named with tag 2 enabled in browse only; named otherwise edit only; not
// named: tag 2 edit only, tag 3 always enabled, tag 66 edit only, otherwise
// browse only.
//
// A matched control is not searched further: the line edit inside a date
// field or a drop-down list is part of that control, not one of the window's.

namespace {

struct Rule {
    bool matched = false;
    bool change = false;
    bool enabled = false;
    bool paint = false;
};

Rule keep()
{
    return {true, false, false, false};
}

Rule set(bool enabled, bool paint = false)
{
    return {true, true, enabled, paint};
}

// Enabled in browse mode only (true) or in edit mode only (false).
Rule browseOnly(bool edit)
{
    return set(!edit);
}

Rule editOnly(bool edit)
{
    return set(edit);
}

bool nameIn(const QWidget *w, std::initializer_list<const char *> names, Qt::CaseSensitivity cs)
{
    for (const char *n : names) {
        if (w->objectName().compare(QLatin1String(n), cs) == 0)
            return true;
    }
    return false;
}

Rule styledGlyphRule(const QWidget *w, bool edit)
{
    const int tag = controlTag(w);
    if (nameIn(w, {"BTNOK", "BTAUX", "BTNCANCEL"}, Qt::CaseInsensitive))
        return tag == 2 ? browseOnly(edit) : editOnly(edit);
    switch (tag) {
    case 2:
    case 66:
        return editOnly(edit);
    case 3:
        return set(true);
    default:
        return browseOnly(edit);
    }
}

Rule ruleFor(QWidget *w, bool edit)
{
    if (qobject_cast<QDateTimeEdit *>(w) || qobject_cast<DateField *>(w))
        return controlTag(w) == 99 ? keep() : set(edit, true);
    if (qobject_cast<StyledEdit *>(w))
        return keep();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QComboBox *>(w))
        return set(edit, true);
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<RadioGroup *>(w) || qobject_cast<QToolButton *>(w))
        return set(edit);
    if (qobject_cast<StyledRadioGroup *>(w))
        return edit ? set(true) : keep();
    if (qobject_cast<QTableView *>(w))
        return browseOnly(edit);
    if (qobject_cast<StyledGlyphButton *>(w))
        return styledGlyphRule(w, edit);
    if (qobject_cast<GlyphButton *>(w))
        return nameIn(w, {"BTNOK", "BTNCANCEL"}, Qt::CaseInsensitive) ? editOnly(edit) : browseOnly(edit);
    if (qobject_cast<QPushButton *>(w))
        return nameIn(w, {"btnOK", "btncancel"}, Qt::CaseSensitive) ? editOnly(edit) : browseOnly(edit);
    return {};
}

void paintField(QWidget *w, bool edit)
{
    const QColor colour = edit ? QApplication::palette(w).color(QPalette::Base) : browseGrey();
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    if (qobject_cast<QComboBox *>(w))
        pal.setColor(QPalette::Button, edit ? QApplication::palette(w).color(QPalette::Button) : colour);
    w->setPalette(pal);
}

void walk(QWidget *parent, bool edit)
{
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        // Another window's controls, and the parts Qt builds inside its own
        // widgets (a tab bar's scroll arrows), are not the window's controls.
        if (w->isWindow() || qobject_cast<QTabBar *>(w))
            continue;
        if (w->objectName().startsWith(QLatin1String("qt_"))) {
            // Except the containers Qt builds to hold them: the pages of a
            // tab widget, the viewport of a scroll area.
            if (qobject_cast<QStackedWidget *>(w) || w->objectName() == QLatin1String("qt_scrollarea_viewport"))
                walk(w, edit);
            continue;
        }
        const Rule rule = ruleFor(w, edit);
        if (!rule.matched) {
            walk(w, edit);
            continue;
        }
        if (!rule.change)
            continue;
        w->setEnabled(rule.enabled);
        if (rule.paint)
            paintField(w, edit);
    }
}

} // namespace

void applyBrowseMode(QWidget *window)
{
    if (window)
        walk(window, false);
}

void applyEditMode(QWidget *window)
{
    if (window)
        walk(window, true);
}
