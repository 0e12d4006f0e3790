/*
 * Checks and formats Brazilian taxpayer numbers, reshapes commitment numbers, and maps host
 * revenue codes to court codes. The CPF and CNPJ checks strip separators with taxpayerDigits,
 * reject wrong lengths and repeated digits, recompute both check digits with checkDigit and
 * compare them to the last two. RevenueCodeMap loads its (code, court code) rows through its
 * Loader at a lookup that finds none loaded, sorts them by code, and answers lookups by binary
 * search. The database loader writes failures into an error string it shares with the map.
 */
#include "court/FieldConversions.h"

#include <algorithm>

#include <QSqlError>

#include "base/RunFailure.h"
#include "court/ValueForms.h"
#include "data/Sql.h"

namespace {

// The digits of a taxpayer number, or "" when it holds a character that is not allowed.
QString taxpayerDigits(const QString &value)
{
    // Separators are skipped; any other non-digit returns "", which then fails every length test.
    static const QString separators = QStringLiteral(" -./_");
    QString digits;
    for (const QChar c : value) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (!separators.contains(c))
            return QString();
    }
    return digits;
}

int digitAt(const QString &digits, int i)
{
    return digits.at(i).unicode() - '0';
}

// Modulus-11 check digit of the first weights.size() digits.
int checkDigit(const QString &digits, std::initializer_list<int> weights)
{
    int sum = 0;
    int i = 0;
    for (const int w : weights)
        sum += digitAt(digits, i++) * w;
    // A remainder of 0 or 1 gives 0, since 11 or 10 would not fit in one digit; a sum of 162
    // leaves 8 and gives 3.
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

bool allEqual(const QString &digits)
{
    // Callers test the length first, so digits is never empty here.
    return digits.count(digits.at(0)) == digits.size();
}

} // namespace

QString cpfCheckDigits(const QString &nineDigits)
{
    QString d = nineDigits.left(9);
    // The first check digit is appended before the second is computed, because the second weights
    // cover it: "111444777" gives "35".
    d += QChar(u'0' + checkDigit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QChar(u'0' + checkDigit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.right(2);
}

QString cnpjCheckDigits(const QString &twelveDigits)
{
    QString d = twelveDigits.left(12);
    // The same two steps for the 12 CNPJ digits, with weights running 2 to 9 from the right.
    d += QChar(u'0' + checkDigit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QChar(u'0' + checkDigit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.right(2);
}

bool isValidCpf(const QString &value)
{
    const QString d = taxpayerDigits(value);
    if (d.size() != 11 || allEqual(d))
        return false;
    return cpfCheckDigits(d) == d.right(2);
}

bool isValidCnpj(const QString &value)
{
    const QString d = taxpayerDigits(value);
    if (d.size() != 14 || allEqual(d))
        return false;
    return cnpjCheckDigits(d) == d.right(2);
}

QString taxpayerOrZeros(const QString &value)
{
    static const QString zeros = QStringLiteral("00000000000000");
    const bool valid = value.size() == 14 ? isValidCnpj(value) : isValidCpf(value);
    if (!valid || value.trimmed().isEmpty())
        return zeros;
    // The value is returned as given, separators included, not its digits.
    return value;
}

QString commitmentNumberText(const QString &n, const QString &format)
{
    if (format == QLatin1String("D")) {
        // A 7-character number drops the character at index 3 and gains a leading zero: "123/456"
        // gives "0123456"; any other length drops index 4: "1234/567" gives "1234567".
        if (n.size() == 7)
            return QLatin1Char('0') + n.left(3) + n.mid(4, 3);
        return n.left(4) + n.mid(5, 3);
    }
    // "123456" gives "0123456"; other lengths stay as they are.
    if (format == QLatin1String("M") && n.size() == 6)
        return QLatin1Char('0') + n;
    return n;
}

QString RevenueCodeMap::statement()
{
    // Dots are removed in SQL so the keys match the onlyDigits keys of the lookups; only the first
    // two columns are read.
    return QStringLiteral("SELECT DISTINCT REPLACE(RECDIS.CODRE,'.','') AS CODRE, RECDIS.COD_TCE, RECDIS.EXP_TCE "
                          "FROM RECDIS ORDER BY RECDIS.CODRE");
}

RevenueCodeMap::RevenueCodeMap(Loader loader) : m_loader(std::move(loader)), m_error(std::make_shared<QString>())
{
}

RevenueCodeMap::RevenueCodeMap(const QSqlDatabase &db) : m_error(std::make_shared<QString>())
{
    // The loader shares the error text, not the map, so the map stays movable.
    m_loader = [db, error = m_error]() {
        QList<QPair<QString, QString>> rows;
        Sql::Query q(db);
        // Cleared at each attempt, so lastError() speaks only of the latest load.
        error->clear();
        if (q.exec(statement())) {
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toString()});
            // Errors met while rows are fetched count as much as a refused statement.
            if (!q.raw().lastError().isValid())
                return rows;
        }
        // Without the map every revenue code would silently go out empty.
        *error = q.lastError();
        throw RunFailure{*error};
    };
}

QString RevenueCodeMap::lastError() const
{
    return *m_error;
}

void RevenueCodeMap::ensureOpen()
{
    // An empty list counts as not loaded, so a loader that returns no rows runs again at every
    // lookup.
    if (!m_rows.isEmpty() || !m_loader)
        return;
    m_rows = m_loader();
    using Row = QPair<QString, QString>;
    // lower_bound needs the order; the stable sort keeps the statement's first row among equal
    // codes, and that is the row lower_bound finds.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.first < b.first; });
}

QString RevenueCodeMap::courtRevenueCode(const QString &code)
{
    QString c = code;
    // A short code is zero-filled on the right to 10 characters before dots go: "1112" becomes
    // "1112000000".
    if (c.size() < 10)
        c = (c + QStringLiteral("000000000")).left(10);
    ensureOpen();
    const QString key = onlyDigits(c);
    using Row = QPair<QString, QString>;
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), key,
                                     [](const Row &row, const QString &k) { return row.first < k; });
    // lower_bound gives the first row not below the key; the equality test rejects a mere
    // neighbour.
    if (it == m_rows.cend() || it->first != key)
        return QString();
    return it->second;
}
