/*
 * Provides the base of the register search dialogs: a subclass turns the chosen option and the
 * typed text into a query. pesquisar closes the inherited row set, loads the query's statement and
 * parameters and reopens it. It then reloads the grid, lets the subclass set up the result
 * columns, and updates the status line. The navigation buttons move the row set's current row,
 * clamped to its ends, and keep the grid selection and status in step.
 */
#include "relations/ui/SearchWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/ListGrid.h"
#include "widgets/WindowParts.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/TypedValues.h"

SearchWindow::SearchWindow(HostDatabase &dm, UserDialogs &dialogs, const QString &title, QWidget *parent)
    : ListWindow(dm.connection(), parent), m_dm(dm), m_dialogs(dialogs)
{
    setWindowTitle(title);

    auto *group = new QGroupBox(QStringLiteral(" Opções de Pesquisa: "), this);
    group->setObjectName(QStringLiteral("rgOpcoes"));
    const QStringList captions = {QStringLiteral("&1- Código"), QStringLiteral("&2- Começa com"),
                                  QStringLiteral("&3- Contém")};
    auto *optionsLayout = new QHBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(captions.at(i), group);
        optionsLayout->addWidget(m_options[i]);
        // Any option click clears an input mask so the field takes free text again, and returns
        // focus to it.
        connect(m_options[i], &QRadioButton::clicked, this, [this] {
            m_field->setInputMask(QString());
            m_field->setFocus(Qt::OtherFocusReason);
        });
    }
    // Starts with "Começa com" selected.
    m_options[1]->setChecked(true);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edPesquisa"));
    m_search = plainButton(QStringLiteral("&Pesquisar"), this, QStringLiteral("btnPesquisar"));
    connect(m_field, &QLineEdit::returnPressed, this, &SearchWindow::pesquisar);
    connect(m_search, &QPushButton::clicked, this, &SearchWindow::pesquisar);

    m_grid = new ListGrid(&rows(), this);
    m_grid->setObjectName(QStringLiteral("grdPesquisa"));
    setList(m_grid);
    connect(m_grid, &ListGrid::currentRowMoved, this, [this] { updateStatus(); });

    const QStringList navCaptions = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"),
                                     QStringLiteral("▶|")};
    const QStringList navNames = {QStringLiteral("btnPrimeiro"), QStringLiteral("btnAnterior"),
                                  QStringLiteral("btnProximo"), QStringLiteral("btnUltimo")};
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_nav[i] = plainButton(navCaptions.at(i), this, navNames.at(i));
        m_nav[i]->setFixedWidth(40);
        bottom->addWidget(m_nav[i]);
        connect(m_nav[i], &QPushButton::clicked, this, [this, i] {
            if (!rows().isOpen() || rows().isEmpty())
                return;
            const int count = rows().rowCount();
            const int at = rows().position();
            // For first and last the target is the set's end; previous and next stay clamped. With
            // count 5 and at 0, previous stays at 0 and next gives 1. At 4, next gives 4.
            const int target = i == 0 ? 0 : i == 1 ? qMax(0, at - 1) : i == 2 ? qMin(count - 1, at + 1) : count - 1;
            rows().seek(target);
            m_grid->selectCurrent();
            updateStatus();
        });
    }
    bottom->addStretch(1);
    createButtons({});
    bottom->setSpacing(6);
    bottom->addWidget(btnOk());
    bottom->addWidget(btnVoltar());

    m_status = statusLine(QStringLiteral("stbStatus"), this);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_search);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addWidget(group);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);
    resize(600, 440);
    m_field->setFocus(Qt::OtherFocusReason);
}

QRadioButton *SearchWindow::rbOption(Option option) const
{
    return m_options[int(option)];
}

SearchWindow::Option SearchWindow::option() const
{
    if (m_options[0]->isChecked())
        return Option::Code;
    return m_options[2]->isChecked() ? Option::Contains : Option::StartsWith;
}

void SearchWindow::pesquisar()
{
    QString problem;
    // An unsearchable text shows the problem and leaves the previous result open and unchanged.
    const std::optional<ListQuery> q = query(option(), m_field->text(), &problem);
    if (!q) {
        m_dialogs.message(TypedValues::errorCaption(), problem, UserDialogs::Icon::Error);
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    RowSet &result = rows();
    // The set is closed and its parameters cleared before the new statement, so no parameter from
    // an earlier search remains.
    result.close();
    result.clearParameters();
    result.setStatement(q->statement);
    for (auto it = q->parameters.cbegin(); it != q->parameters.cend(); ++it)
        result.setParameter(it.key(), it.value());
    // A failed open is reported, and the grid is still reloaded; the subclass sets up columns only
    // for an open result.
    if (!result.open())
        m_dm.handleDatabaseError(result.lastError());
    m_grid->reload();
    if (result.isOpen())
        resultOpened();
    updateStatus();
    m_grid->setFocus(Qt::OtherFocusReason);
}

QVariant SearchWindow::value(const QString &field) const
{
    // With the set closed this gives a null value, as it does before the first search.
    return rows().isOpen() ? rows().value(field) : QVariant();
}

QString SearchWindow::statusText(int row, int rows)
{
    return QStringLiteral(" Registro ") + QString::number(row) + QStringLiteral(" de ") + QString::number(rows);
}

void SearchWindow::updateStatus()
{
    const int count = rows().isOpen() ? rows().rowCount() : 0;
    // The position is zero-based, so position 2 of 10 rows reads " Registro 3 de 10". With no rows
    // it reads " Registro 0 de 0".
    m_status->setText(statusText(count > 0 ? rows().position() + 1 : 0, count));
}
