#pragma once

#include "shared/FieldDef.h"

namespace dc {

class MemoryTable;

// The row layouts shared by the screens and the service. Each is defined once here; the
// copies used in different places are derived from that one definition.

// Items of a comanda.
inline constexpr char itemTableName[] = "cdsItProdVend";
inline constexpr char itemScreenIndexName[] = "cdsItProdVendIndex1";
inline constexpr char itemScreenIndexField[] = "NRPRODCOMVEN";

// Marked seats of the table.
inline constexpr char positionTableName[] = "cdsPosicao";
inline constexpr char positionIndexName[] = "cdsPosicaoIndex1";
inline constexpr char positionIndexField[] = "NRLUGARMESA";

// Comandas to choose from.
inline constexpr char comandaTableName[] = "cdsComandas";

// The whole item row, 22 fields, TOTAL (calculated) included.
FieldList itemRowFields();
// The 21 stored fields, as the items lookup delivers them.
FieldList itemRowDeliveredFields();
// All 22 fields: the screen's table.
FieldList itemRowScreenFields();
// The stored fields but IDDIVIDECONTA (20): the service's working copy of a split request.
FieldList itemRowServiceFields();

FieldList positionRowFields();
FieldList comandaRowFields();

// The line value shown as TOTAL: quantity x unit price cut to two decimals, less the discount,
// plus the surcharge. A result that cuts to exactly zero shows 0.01 so no line reads as free;
// a negative one is shown as it is.
double itemLineTotal(double quantity, double unitPrice, double discount, double surcharge);

// Configure a closed table as each copy: fields, index and calculation.
void configureScreenItemTable(MemoryTable& table);
void configureDeliveredItemTable(MemoryTable& table);
void configureServiceItemTable(MemoryTable& table);
void configurePositionTable(MemoryTable& table);
void configureComandaTable(MemoryTable& table);

} // namespace dc
