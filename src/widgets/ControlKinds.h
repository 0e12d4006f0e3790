#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// Control kinds the data windows use where the browse/edit switch must tell
// them apart from their Qt base class. Each is its own kind: none of them is
// treated as a plain QPushButton or QGroupBox by the switch.

// A button with a picture beside its caption.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// The styled picture button; the switch follows its name and tag.
class StyledGlyphButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// The styled pack's text field, which the switch leaves as it is: a search
// field that must stay open in browse mode.
class StyledEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// A group of radio buttons, disabled in browse mode with its buttons.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
};

// The styled radio group, which browse mode leaves as it is.
class StyledRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
};

// The integer tag of a control (0 unless set), kept as the property "tag".
inline int controlTag(const QWidget *w)
{
    return w->property("tag").toInt();
}

inline void setControlTag(QWidget *w, int tag)
{
    w->setProperty("tag", tag);
}
