/*
 * Fills the PCASP reference database in one transaction: state settings, expense classes, revenue
 * codes and one group of paired accounts, each through its own TableWriter. Row counts go into the
 * shared map under a PCASP. prefix, so PCASP.TABCATEC never adds to a host table of the same name.
 * Missing names are appended for generate() to deduplicate. The first writer that reports a
 * failure rolls back the whole transaction.
 */
#include "demo/DemoBuilder.h"

#include <QSqlError>

namespace Demo {

bool fillPcasp(QSqlDatabase db, QMap<QString, int> *counts, QStringList *missing, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    Demo::TableWriter est(db, QStringLiteral("ESTADOS_PCASP"),
                          {QStringLiteral("UF"), QStringLiteral("UTILIZA_RECEITA_PADRAO"),
                           QStringLiteral("UTILIZA_DESPESA_PADRAO"), QStringLiteral("UTILIZA_PLANO_PADRAO"),
                           QStringLiteral("EXERC_INICIAL")});
    // Three states with different flags and starting years. Every row written below uses RR.
    est.add({QStringLiteral("RR"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
             QStringLiteral("2014")});
    est.add({QStringLiteral("SP"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
             QStringLiteral("2013")});
    est.add({QStringLiteral("PI"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"),
             QStringLiteral("2014")});

    Demo::TableWriter cat(db, QStringLiteral("TABCATEC"),
                          {QStringLiteral("CATEC"), QStringLiteral("UF"), QStringLiteral("ANO"),
                           QStringLiteral("EMPENHO_DEBITO"), QStringLiteral("EMPENHO_CREDITO"),
                           QStringLiteral("CONTA_VARIACAO"), QStringLiteral("CONTA_COMPETEN")});
    // Expense classes as the engine keys them for RR: ten digits, sub-element "00" appended.
    const QList<QPair<const char *, const char *>> classes = {
        {"3319011", "311110100"}, {"3319013", "311210100"}, {"3339014", "332110100"}, {"3339030", "331110100"},
        {"3339036", "332310100"}, {"3339039", "332310200"}, {"3339048", "339910100"}, {"3319001", "321110100"},
        {"4449051", "123210100"}, {"4449052", "123110100"}};
    // Ten classes times seven sub-elements give 70 rows, e.g. 3319011 with 01 becomes 33190110100.
    for (const auto &c : classes)
        for (const char *desdobro : {"01", "02", "05", "06", "07", "16", "35"}) {
            const QString catec = QString::fromLatin1(c.first) + QString::fromLatin1(desdobro) + QStringLiteral("00");
            cat.add({catec, QStringLiteral("RR"), QStringLiteral("2014"),
                     QStringLiteral("/*CONTA*/ LIKE '6221%'"), QStringLiteral("/*CONTA*/ LIKE '62213%'"),
                     QString::fromLatin1(c.second), QStringLiteral("213110100")});
        }

    Demo::TableWriter rec(db, QStringLiteral("TABRECEITA"),
                          {QStringLiteral("CODRE"), QStringLiteral("UF"), QStringLiteral("ANO"),
                           QStringLiteral("FILTRO_VARIACAO"), QStringLiteral("FILTRO_COMPETEN"),
                           QStringLiteral("CONTA_VARIACAO"), QStringLiteral("CONTA_COMPETEN")});
    // Eleven revenue codes, all with the same filters and accounts.
    for (const char *codre : {"11120200", "11120431", "11130501", "17210102", "17210105", "17220101", "17240100",
                              "13250100", "17213300", "17213400", "12102901"})
        rec.add({QString::fromLatin1(codre), QStringLiteral("RR"), QStringLiteral("2014"),
                 QStringLiteral("/*CONTA*/ LIKE '4%'"), QStringLiteral("/*CONTA*/ LIKE '1121%'"),
                 QStringLiteral("421110100"), QStringLiteral("112110100")});

    Demo::TableWriter grp(db, QStringLiteral("GRUPO"),
                          {QStringLiteral("GRUPO"), QStringLiteral("CONTA"), QStringLiteral("D_C"),
                           QStringLiteral("EVENTO"), QStringLiteral("ANO"), QStringLiteral("UF")});
    // Closing event of the payables: each debited account is followed by its counterpart.
    const QList<QPair<const char *, const char *>> pairs = {{"213110100", "213110101"}, {"218810100", "218810101"},
                                                             {"211110100", "211110101"}};
    int g = 0;
    // GRUPO runs from 1 to 6. Each pair's debited account takes the odd number and its counterpart
    // the next one.
    for (const auto &p : pairs) {
        grp.add({++g, QString::fromLatin1(p.first), QStringLiteral("D"), QStringLiteral("8.13-22"),
                 QStringLiteral("2013"), QStringLiteral("RR")});
        grp.add({++g, QString::fromLatin1(p.second), QStringLiteral("C"), QStringLiteral("8.13-22"),
                 QStringLiteral("2013"), QStringLiteral("RR")});
    }
    // Each writer's count and missing names are recorded before its status is checked, so writers
    // ahead of a failed one are already counted when this returns false.
    for (const Demo::TableWriter *w : {&est, &cat, &rec, &grp}) {
        (*counts)[QStringLiteral("PCASP.") + w->table()] += w->count();
        *missing << w->missing();
        if (!w->ok()) {
            db.rollback();
            *error = w->error();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace Demo
