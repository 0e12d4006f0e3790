#include "relations/ui/SearchWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/BackdropHost.h"
#include "data/Tdm.h"
#include "data/UserDialogs.h"
#include "relations/TypedValues.h"
#include "relations/ui/ListGrid.h"
#include "relations/ui/WindowParts.h"

SearchWindow::SearchWindow(Tdm &dm, UserDialogs &dialogs, const QString &title, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_result(dm.Conexao())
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
        connect(m_options[i], &QRadioButton::clicked, this, [this] {
            m_field->setInputMask(QString());
            m_field->setFocus(Qt::OtherFocusReason);
        });
    }
    m_options[1]->setChecked(true);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edPesquisa"));
    m_search = plainButton(QStringLiteral("btnPesquisar"), QStringLiteral("&Pesquisar"), this);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchWindow::pesquisar);
    connect(m_search, &QPushButton::clicked, this, &SearchWindow::pesquisar);

    m_grid = new ListGrid(&m_result, this);
    m_grid->setObjectName(QStringLiteral("grdPesquisa"));
    connect(m_grid, &ListGrid::rowChosen, this, [this] { m_ok->click(); });
    connect(m_grid, &ListGrid::currentRowMoved, this, [this] { updateStatus(); });

    const QStringList navCaptions = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"),
                                     QStringLiteral("▶|")};
    const QStringList navNames = {QStringLiteral("btnPrimeiro"), QStringLiteral("btnAnterior"),
                                  QStringLiteral("btnProximo"), QStringLiteral("btnUltimo")};
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_nav[i] = plainButton(navNames.at(i), navCaptions.at(i), this);
        m_nav[i]->setFixedWidth(40);
        bottom->addWidget(m_nav[i]);
        connect(m_nav[i], &QPushButton::clicked, this, [this, i] {
            if (!m_result.isOpen() || m_result.isEmpty())
                return;
            const int rows = m_result.rowCount();
            const int at = m_result.position();
            const int target = i == 0 ? 0 : i == 1 ? qMax(0, at - 1) : i == 2 ? qMin(rows - 1, at + 1) : rows - 1;
            m_result.seek(target);
            m_grid->selectCurrent();
            updateStatus();
        });
    }
    bottom->addStretch(1);
    m_ok = plainButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    m_back = plainButton(QStringLiteral("btnVoltar"), QStringLiteral("&Voltar"), this);
    m_ok->setMinimumWidth(96);
    m_back->setMinimumWidth(96);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    bottom->setSpacing(6);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_back);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(m_back, &QPushButton::clicked, this, [this] { done(kResultCancel); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("stbStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);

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

SearchWindow::~SearchWindow()
{
    m_grid->detach();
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
    const std::optional<ListQuery> q = query(option(), m_field->text(), &problem);
    if (!q) {
        m_dialogs.message(TypedValues::errorCaption(), problem, UserDialogs::Icon::Error);
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_result.close();
    m_result.clearParameters();
    m_result.setStatement(q->statement);
    for (auto it = q->parameters.cbegin(); it != q->parameters.cend(); ++it)
        m_result.setParameter(it.key(), it.value());
    if (!m_result.open())
        m_dm.TRATA_ERRO_BANCO(m_result.lastError());
    m_grid->reload();
    if (m_result.isOpen())
        resultOpened();
    updateStatus();
    m_grid->setFocus(Qt::OtherFocusReason);
}

QVariant SearchWindow::value(const QString &field) const
{
    return m_result.isOpen() ? m_result.value(field) : QVariant();
}

QString SearchWindow::statusText(int row, int rows)
{
    return QStringLiteral(" Registro ") + QString::number(row) + QStringLiteral(" de ") + QString::number(rows);
}

void SearchWindow::updateStatus()
{
    const int rows = m_result.isOpen() ? m_result.rowCount() : 0;
    m_status->setText(statusText(rows > 0 ? m_result.position() + 1 : 0, rows));
}

void SearchWindow::reject()
{
    done(kResultCancel);
}
