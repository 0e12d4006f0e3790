#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

// Brazilian taxpayer numbers. Digits, space, "-", ".", "/" and "_" are allowed;
// the digits (every other allowed character ignored) must be 11 (CPF) or 14
// (CNPJ), not all equal, and end with the two modulus-11 check digits.
bool isValidCpf(const QString &value);
bool isValidCnpj(const QString &value);
// The two check digits that complete the first 9 digits of a CPF, or the
// first 12 of a CNPJ.
QString cpfCheckDigits(const QString &nineDigits);
QString cnpjCheckDigits(const QString &twelveDigits);

// The value unchanged when it is a valid taxpayer number, fourteen zeros
// otherwise. A value of exactly 14 characters is taken as a CNPJ, any other as a
// CPF, so a CPF written with its separators (14 characters) gives the zeros.
// Host: VALIDA_CPF_CNPJ
QString taxpayerOrZeros(const QString &value);

// The commitment number in the court's form for the host's number format
// ("D", "M", anything else kept as it is).
// Host: FORMATA_EMPENHO
QString commitmentNumberText(const QString &n, const QString &format);

// Host revenue code -> court revenue code (cdsREC). Rows are loaded at the first
// lookup and again only while none was loaded, never refreshed otherwise.
class RevenueCodeMap {
public:
    // (CODRE without dots, COD_TCE) pairs in the statement's order.
    using Loader = std::function<QList<QPair<QString, QString>>()>;

    static QString statement();

    explicit RevenueCodeMap(Loader loader);
    // Runs statement() on db. A database error ends the run like any other:
    // the lookup throws RunFailure with the database's message (kept in
    // lastError() too), and the next lookup tries the statement again.
    explicit RevenueCodeMap(const QSqlDatabase &db);

    // The COD_TCE of the code, or "" when the code has no row.
    // Host: DEVOLVE_RECEITA
    QString courtRevenueCode(const QString &code);

    int rowCount() const { return int(m_rows.size()); }
    QString lastError() const;

private:
    void ensureOpen();

    Loader m_loader;
    std::shared_ptr<QString> m_error;
    QList<QPair<QString, QString>> m_rows; // sorted by CODRE, statement order kept among equals
};
