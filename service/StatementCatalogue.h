#pragma once

#include "platform/db/Statement.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace dc {

// One named statement of the split service: its member name, kind, text and parameters.
struct StatementDef
{
    QString name;
    StatementKind kind;
    QStringList lines;
    QList<ParamDef> params;
};

// The four lookup queries: adqNrPosMesa, adqItProdVend, adqValComanda, adqVdComandaOri.
const QList<StatementDef>& lookupStatements();
// The 22 statements that save, write, check, delete and restore item rows.
const QList<StatementDef>& catalogueStatements();
// Statements the service adds to keep a split exact and an undo clean:
// adqStoredItem reads a splittable item's stored amounts, price and seat inside the split's
// transaction;
// acmDelSavedComponents removes saved component rows once they are restored;
// adqTargetComanda counts the comandas a target row of a split into comandas names;
// acmDelOrphanSavedComponents drops saved component rows whose item row is not saved (left by
// older undos), so an undo of the whole comanda cannot restore them as extra components.
// adqShareKinds counts a comanda's shares of each kind (among its positions; moved by a split
// into comandas, received or sent), adqValidaTotalPosicao sums the quantity of its shares
// among positions, and adqSavedRowKinds lists its saved rows with the kind of the shares that
// still come from each: with both kinds in a comanda, each undo keeps to its own.
// adqShareOrigins reads where the shares of a comanda came from and their sibling shares, for
// the screen to label them (ShareLabels.h).
// adqUndoShares lists the shares either undo of a comanda weighs, with the item each came
// from, for the screen to name what no longer adds up after a refused undo (UndoMismatch.h).
const QList<StatementDef>& safeguardStatements();

// Texts that replace a catalogue text on the embedded engine, by statement name. SQLite runs
// a correlated EXISTS by scanning the whole outer table, so the two deletes of shares'
// component rows name the same rows by key instead; parameters stay in the same order.
const QMap<QString, QStringList>& embeddedEngineTexts();

// The lines a statement runs with on the embedded engine (before the dialect rewrite).
QStringList embeddedEngineLines(const StatementDef& def);

// Texts that replace a statement's text on PostgreSQL: adqStoredItem reads the items FOR UPDATE.
const QMap<QString, QStringList>& postgresTexts();

// Texts that replace a statement's text on SQL Server: adqStoredItem and adqTargetComanda read
// their rows under update locks (sqlServerUpdateLockHint).
const QMap<QString, QStringList>& sqlServerTexts();

// The lines a statement runs with on an engine, before the dialect rewrite; and whether some
// engine has texts of its own for it.
QStringList engineLines(const StatementDef& def, SqlDialect dialect);
bool hasEngineTexts(const QString& name);

// The definition with that name from any of the lists above; throws std::out_of_range.
const StatementDef& findStatementDef(const QString& name);

} // namespace dc
