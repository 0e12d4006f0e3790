#pragma once

#include <QHash>
#include <QString>

#include "data/RowSet.h"
#include "relations/ReferenceList.h"

class HostDatabase;

// The economic categories' SAGRES codes (TABCATEC.COD_TCE, c.g.mm.ee.sss),
// related to the court's sub-element list. A code belongs to the category's
// element and host sub-element: saving writes it to every category that
// shares them.
class CategoryRelations {
public:
    enum class CodeCheck { Empty, Listed, Unlisted, NoList };

    explicit CategoryRelations(HostDatabase &dm);

    RowSet &rows() { return m_rows; }
    ReferenceList &list() { return m_list; }

    static QString statement();
    // Empty, or the mask with no digit typed.
    static bool isEmptyCode(const QString &code);
    // Characters 11 to 13.
    static QString subElement(const QString &code);

    // Reads the list when its file is there (a damaged one sets *error and
    // leaves it unloaded), then the categories with their descriptions.
    ReferenceList::Load loadList(QString *error);
    bool open(QString *error);

    // The description shown for a row of the view.
    QString description(int row) const;
    CodeCheck check(int row) const;

    // A code typed into the current row: stored (posted), and its
    // description looked up when the list is loaded.
    CodeCheck setCode(const QString &code);
    // The picked sub-element: the first 10 characters of CATEC and sub.
    bool pick(const QString &sub, const QString &description);
    // "Limpara Categoria TCE".
    bool clearCode();

    // "&Salvar": every listed row's code (empty ones as NULL) to all the
    // categories of its element and sub-element, the later row winning, in
    // one transaction; nothing is written when one statement fails.
    bool save(QString *error);

    static QString savedMessage();
    static QString unlistedMessage();
    static QString unlistedCaption();

private:
    bool store(const QVariant &code, const QString &description);

    HostDatabase &m_dm;
    RowSet m_rows;
    ReferenceList m_list;
    QHash<QString, QString> m_descriptions; // CATEC -> description shown
};
