#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "data/DataPacket.h"

// One data problem found while writing, with the fix to apply in the host.
struct ErrorRow {
    int seq = 0;
    QString status = QStringLiteral("E");
    QString tipo;
    QString id;
    QString erro;
    QString solucao;

    // What the grid shows of the solution.
    QString resumoSolucao() const { return solucao.left(250); }
};

// The error log of a run: kept ordered by SEQ then ID, one row per SEQ and
// ID, saved as "LOG_ERROS.XML" in the program's folder.
class ErrorLog {
public:
    static QString fileName() { return QStringLiteral("LOG_ERROS.XML"); }

    // True when any row was logged since the last clearFlag().
    bool errorsFlag() const { return m_flag; }
    void clearFlag() { m_flag = false; }

    const QList<ErrorRow> &rows() const { return m_rows; }
    void clear() { m_rows.clear(); }

    // Appends a row unless one with the same SEQ and ID is there already;
    // returns true when appended.
    // Host: ESCREVE_ERRO
    bool logError(int seq, const QString &tipo, const QString &id, const QString &erro, const QString &solucao);

    // Start of a run: the old file goes, an empty log is saved in its place.
    bool reset(const QString &programFolder, QString *error);
    bool save(const QString &programFolder, QString *error) const;
    bool load(const QString &path, QString *error);

    DataPacket toPacket() const;

private:
    QList<ErrorRow> m_rows;
    bool m_flag = false;
};

// The diagnostic trace: one row per accounting-entry item written.
struct TraceRow {
    QString sequencia;
    QString balco;
    QString tiponaturezalancamento;
    double valor = 0;
    QString tipo;
    QString obs;
};

class TraceLog {
public:
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    void clear() { m_rows.clear(); }
    const QList<TraceRow> &rows() const { return m_rows; }

    // Host: SALVA_LOG
    void logReconciliation(const QString &sequencia, const QString &natureza, double valor, const QString &obs,
                           const QString &tipo, const QString &conta);
    bool save(const QString &path, QString *error) const;

    // Where the trace goes: the temporary folder's "RR" sub-folder.
    static QString defaultPath();

private:
    bool m_enabled = false;
    QList<TraceRow> m_rows;
};
