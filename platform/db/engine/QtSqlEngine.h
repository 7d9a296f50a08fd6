#pragma once

#include "DatabaseEngine.h"
#include "EngineFailure.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace dc {

// The client library's own handle under a Qt driver ("sqlite3*", "PGconn*"), or null.
template <typename Handle> Handle* driverHandle(const QSqlDatabase& db, const char* typeName)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle* const*>(v.constData());
}

// What the engines reached through a Qt Sql driver share: the named Qt connection, its opening
// and closing, parameterless texts and prepared queries. Each engine says how its driver's errors
// read (failureKind) and how the texts it runs differ from the SQL Server ones (engineText).
class QtSqlEngine : public DatabaseEngine
{
public:
    explicit QtSqlEngine(QString connectionName);
    ~QtSqlEngine() override;
    QtSqlEngine(const QtSqlEngine&) = delete;
    QtSqlEngine& operator=(const QtSqlEngine&) = delete;

    bool isOpen() const override;
    void close() override;
    bool inTransaction() const override { return m_inTransaction; }
    void execDirect(const QString& sql) override;
    std::unique_ptr<PreparedStatement> prepare(const QString& positionalText,
                                               const QList<ParamType>& placeholderTypes) override;
    QSqlDatabase database() const override;

    // Throws the operator's text for a failed call of the driver.
    [[noreturn]] void fail(const QSqlError& error) const;
    // The kind of a driver error on this engine (and a driver that says nothing: a closed
    // connection).
    virtual FailureKind failureKind(const QSqlError& error) const = 0;
    // Column names of a result as the operator's code reads them.
    virtual QStringList columnNames(const QStringList& driverNames, const QString& text) const
    {
        Q_UNUSED(text)
        return driverNames;
    }
    // The text this engine runs for an SQL Server text with "?" placeholders.
    virtual QString engineText(const QString& positionalText) const = 0;

protected:
    // A statement that runs as it stands at every execution, for texts the server cannot prepare
    // (PostgreSQL prepares no DDL). Takes no parameters.
    std::unique_ptr<PreparedStatement> unprepared(const QString& text);
    // Adds the Qt connection with `driver`, lets `configure` set it up, opens it.
    void openDriver(const QString& driver, const std::function<void(QSqlDatabase&)>& configure);
    FailureMoment moment() const;

    bool m_inTransaction = false;
    bool m_opening = false;

private:
    QString m_name;
};

} // namespace dc
