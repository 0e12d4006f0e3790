#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class DataPacket;

// The court's code tables the writers check codes against (cdsSUB,
// cdsFONGRUPO, cdsVINGRUPO): XML data packets in the tables folder. A table
// whose file is missing is absent and its checks are skipped; a file that is
// present but cannot be read is an error, never a silently skipped check.
class CourtTables {
public:
    enum Table { Sub, Fonte, Aplicacao };
    static constexpr int TableCount = 3;

    // "VUVUD_SUBELEMDESP_2014.XML", "VUVUD_FONTE_RECURSO_2014.XML",
    // "VUVUD_CODIGO_APLICACAO_2014.XML".
    static QString fileName(Table table);
    // Path of the table's file in folder (any letter case), empty when absent.
    static QString locate(const QString &folder, Table table);

    enum class Load { Loaded, Missing, Damaged };
    // Reads the code table fileName of folder (any letter case) into packet;
    // Damaged, with *error naming the file and the problem, when it cannot be
    // read or lacks one of the needed fields.
    static Load readTable(const QString &folder, const QString &fileName, const QStringList &needed,
                          DataPacket *packet, QString *error);
    // Loads one table from folder; Damaged sets *error to a message naming
    // the file and the place of the problem.
    Load load(const QString &folder, Table table, QString *error);
    // Every table, in the order above; false at the first damaged file.
    bool loadAll(const QString &folder, QString *error);
    void clear();

    // The file was found and loaded.
    bool has(Table table) const { return m_present[table]; }
    int rowCount(Table table) const { return m_rows[table]; }

    // Lookups compare the codes as the tables hold them, spaces trimmed.
    bool containsSub(const QString &elemento, const QString &sub) const;
    QString subDescription(const QString &elemento, const QString &sub) const;
    bool containsFonte(const QString &codigo) const;
    bool containsAplicacao(const QString &codigo) const;

private:
    bool m_present[TableCount] = {false, false, false};
    int m_rows[TableCount] = {0, 0, 0};
    QHash<QString, QString> m_sub; // "ELEMENTO|SUB" -> DESCRICAO
    QSet<QString> m_fonte;
    QSet<QString> m_aplicacao;
};
