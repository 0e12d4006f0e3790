#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "data/RowSet.h"
#include "relations/ReferenceList.h"

class HostDatabase;

// The revenue cards' SAGRES codes (RECDIS.COD_TCE, send mark EXP_TCE) and the
// revenue deductions' codes (RECORC_DEDUCOES.COD_TCE), related to the court's
// revenue code list. One editor per mode of the window.
class RevenueRelations {
public:
    enum class Mode { Receita, Deducao };

    struct EntityItem {
        std::optional<int> empresa; // none: "00 - CONSOLIDADO"
        QString text;
    };

    // What the code picker is given for the current row.
    struct PickerSettings {
        QString title;
        QString kind;
        QString code;
        bool codeEditable = true;
        QString status;
    };

    struct SaveOutcome {
        bool saved = false;
        int rejected = 0;
        QString error; // a failure other than rejected rows
    };

    RevenueRelations(HostDatabase &dm, Mode mode);

    Mode mode() const { return m_mode; }
    RowSet &rows() { return m_rows; }
    ReferenceList &list() { return m_list; }

    // The statements; entity binds :EMPRESA into the rebuilt ones of "Filtrar".
    static QString openingStatement(Mode mode);
    static QString filterStatement(Mode mode);

    // "00 - CONSOLIDADO" and one item per entity; false on a database error.
    bool entityItems(QList<EntityItem> *items, QString *error);
    static QString entityText(int empresa, const QString &nome);

    // Reads the code list from the tables folder when its file is there;
    // a damaged file leaves it unloaded and sets *error.
    ReferenceList::Load loadList(QString *error);

    // Opens the mode's rows: the opening statement without entity, the
    // filter's statement with one (consolidated: no entity condition).
    bool open(bool filtered, std::optional<int> empresa, QString *error);

    // The corrections made when the revenue rows are opened: a card without a
    // code gets the first 8 digits of its revenue code (on show) or the whole
    // revenue code (after "Filtrar"); on show a code with "." is cut to its
    // first 8 digits. Back on the first row. True when a "." code was cut.
    bool correctCodes(bool onShow);

    // EXP_TCE "S" or "N" on every row, from the first; left on the last.
    void markAll(bool mark);
    // Cards without code that the code list knows by their revenue code.
    int autoClassify();

    // Posts the row being edited and applies every pending change in one
    // transaction: committed when no row was rejected, rolled back otherwise
    // (everything then stays pending).
    SaveOutcome save();

    // The band under the grid for the current row.
    QString statusBand() const;
    // The code of a row is missing: empty, or not in the loaded list.
    bool codeMissing(int row) const;

    PickerSettings pickerSettings() const;
    // The picked code into the current row, posted.
    bool setPicked(const QString &codigo);

    static QString successMessage();
    static QString problemsPrefix();
    static QString correctedNotice();
    static QString chooseEntityMessage();

private:
    HostDatabase &m_dm;
    Mode m_mode;
    RowSet m_rows;
    ReferenceList m_list;
};
