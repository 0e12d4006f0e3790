#pragma once

#include <QList>
#include <QString>

class ExportObserver;

// One row per element written, with its picture: "2" open, "1" written,
// "0" written with errors, "3" nothing to send.
struct StatusRow {
    QString element;
    QString registros; // empty until the element is complete with records
    QString arquivo;   // file base name + ".xml"
    QString status;
};

class StatusList {
public:
    explicit StatusList(ExportObserver *observer = nullptr) : m_observer(observer) {}

    void setObserver(ExportObserver *observer) { m_observer = observer; }
    void clear();
    const QList<StatusRow> &rows() const { return m_rows; }
    int currentRow() const { return m_current; }

    // Host: ESCREVE_ESTATUS_XML
    void writeStatus(const QString &element, const QString &fileBase, int count, const QString &status);
    // A row the run adds of its own, complete at once (a file it removed).
    void addComplete(const QString &element, const QString &arquivo, const QString &status);

    static QString pictureCaption(const QString &status);

private:
    ExportObserver *m_observer;
    QList<StatusRow> m_rows;
    int m_current = -1;
};
