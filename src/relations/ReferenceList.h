#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/RowSet.h"
#include "court/CourtTables.h"

class HostEnvironment;

// A court code list the relationship windows read from the tables folder
// ("TD"): its rows as a read-only row set (the pickers list and filter it)
// and the lookups the windows' highlights and descriptions need.
//
// A missing file leaves the list unloaded, which the windows treat as "no
// lookups"; a damaged one is an error naming the file.
class ReferenceList {
public:
    enum class Kind {
        Revenue,    // "VUVUD_RECEITAORC_2014.XML": CODIGO, DESCRICAO
        SubElement, // "VUVUD_SUBELEMDESP_2014.XML": ELEMENTO, SUB, DESCRICAO
    };
    using Load = CourtTables::Load;

    explicit ReferenceList(Kind kind);

    Kind kind() const { return m_kind; }
    QString fileName() const;
    QStringList fields() const;
    // The tables folder of the host; empty when it cannot be resolved.
    static QString tablesFolder(const HostEnvironment &env);

    Load load(const QString &folder, QString *error);
    void clear();
    bool isLoaded() const { return m_loaded; }
    // The list's rows in file order; closed while nothing is loaded.
    RowSet &rows() { return m_rows; }

    // Revenue codes: compared as the list holds them, blanks trimmed.
    bool containsCode(const QString &codigo) const;
    QString description(const QString &codigo) const;
    // The list's CODIGO equal to text ignoring case; empty when none.
    QString findCodeNoCase(const QString &text) const;

    // Sub-elements of an element.
    bool containsSub(const QString &elemento, const QString &sub) const;
    QString subDescription(const QString &elemento, const QString &sub) const;
    bool hasElement(const QString &elemento) const;

private:
    Kind m_kind;
    bool m_loaded = false;
    RowSet m_rows;
    QHash<QString, QString> m_descriptions; // CODIGO, or ELEMENTO|SUB -> DESCRICAO
    QHash<QString, QString> m_upperCodes;   // upper-cased CODIGO -> CODIGO
    QSet<QString> m_elements;
};
