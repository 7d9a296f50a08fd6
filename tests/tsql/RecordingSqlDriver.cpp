/*
 * Implements a fake "QODBC" driver. Every text passed to prepare or reset is appended to one
 * process-wide list, and every execution answers with one process-wide canned set of columns and
 * rows. Both statics are shared by all connections and results, so a canned answer holds for every
 * later execution until it is replaced. takeTexts() returns the list and empties it.
 */
#include "RecordingSqlDriver.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace dc::tsql {

namespace {

QStringList& receivedTexts()
{
    static QStringList texts;
    return texts;
}

struct CannedAnswer
{
    QStringList columns;
    QList<QVariantList> rows;
};

CannedAnswer& cannedAnswer()
{
    static CannedAnswer answer;
    return answer;
}

class RecordingResult : public QSqlResult
{
public:
    explicit RecordingResult(const QSqlDriver* driver) : QSqlResult(driver) {}

protected:
    // Preparing records the text but answers nothing yet. A prepared statement run many times is
    // therefore recorded once.
    bool prepare(const QString& text) override
    {
        receivedTexts() << text;
        return true;
    }
    bool exec() override { return answer(); }
    bool reset(const QString& text) override
    {
        receivedTexts() << text;
        return answer();
    }
    // QList::value gives an invalid QVariant outside the rows or columns, so isNull() is true
    // there.
    QVariant data(int column) override { return m_rows.value(at()).value(column); }
    bool isNull(int column) override { return !data(column).isValid(); }
    bool fetch(int row) override
    {
        if (row < 0 || row >= m_rows.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1, and fetch() returns false.
    bool fetchLast() override { return fetch(static_cast<int>(m_rows.size()) - 1); }
    // A size of -1 reports the row count as unknown, so callers must step through the rows.
    int size() override { return -1; }
    int numRowsAffected() override { return 0; }
    QSqlRecord record() const override
    {
        QSqlRecord record;
        // Every column is declared as a string, whatever the canned values hold.
        for (const QString& column : m_columns)
            record.append(QSqlField(column, QMetaType(QMetaType::QString)));
        return record;
    }

private:
    bool answer()
    {
        // The answer is copied at execution, so a later answerQueriesWith() leaves an active
        // result unchanged. Empty columns mark a statement that is not a select.
        m_columns = cannedAnswer().columns;
        m_rows = cannedAnswer().rows;
        setSelect(!m_columns.isEmpty());
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }

    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace

void RecordingSqlDriver::installAsOdbcDriver()
{
    QSqlDatabase::registerSqlDriver(QStringLiteral("QODBC"),
                                    new QSqlDriverCreator<RecordingSqlDriver>);
}

QStringList RecordingSqlDriver::takeTexts()
{
    return std::exchange(receivedTexts(), {});
}

void RecordingSqlDriver::answerQueriesWith(const QStringList& columns,
                                           const QList<QVariantList>& rows)
{
    cannedAnswer() = {columns, rows};
}

bool RecordingSqlDriver::hasFeature(DriverFeature feature) const
{
    // As Qt's ODBC driver on SQL Server: prepared statements with "?" placeholders.
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
        return true;
    default:
        return false;
    }
}

bool RecordingSqlDriver::open(const QString& /*db*/, const QString& /*user*/,
                              const QString& /*password*/, const QString& /*host*/, int /*port*/,
                              const QString& /*options*/)
{
    setOpen(true);
    setOpenError(false);
    return true;
}

void RecordingSqlDriver::close()
{
    setOpen(false);
}

QSqlResult* RecordingSqlDriver::createResult() const
{
    return new RecordingResult(this);
}

} // namespace dc::tsql
