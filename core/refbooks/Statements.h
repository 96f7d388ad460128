#pragma once
// The statements of the reference books: workers, products, operation kinds, operations and their norm
// rows, nomenclature groups, the price list, and the lists the windows pick from.
#include "db/Statement.h"

namespace refbooks {

// The condition that a norm row (alias) belongs to its operation's tiers in force on the day dateExpr
// (an SQL date expression): the tiers with the latest d_from not after that day, those from the
// beginning (d_from null) while none is.
QString TierInForce(const QString& alias, const QString& dateExpr);

struct Statements : db::StatementList {
    Statements();

    // The lists of the data module and the worker card.
    const db::Statement& workers;
    const db::Statement& products;
    const db::Statement& kinds;
    const db::Statement& priceList;  // one row per operation with norm rows, at its smallest price (tiers in force today)
    const db::Statement& priceListOn;  // the same with the tiers in force on the day :d
    const db::Statement& departments;
    const db::Statement& staffPositions;
    const db::Statement& roles;

    // Workers (id; fio, post).
    const db::Statement& workerUsage;
    const db::Statement& addWorker;
    const db::Statement& changeWorker;
    const db::Statement& workerCode;
    const db::Statement& deleteWorkerRows;
    const db::Statement& deleteWorker;

    // Products (id_ii, dt; marka, exclude; marka, massa, grp, id; current).
    const db::Statement& productEntries;
    const db::Statement& productOperations;
    const db::Statement& deleteProductOperations;
    const db::Statement& deleteProduct;
    const db::Statement& brandCount;
    const db::Statement& addProduct;
    const db::Statement& changeProduct;
    const db::Statement& productGroups;

    // Operation kinds (vid, exclude; id).
    const db::Statement& kindNames;
    const db::Statement& addKind;
    const db::Statement& renameKind;
    const db::Statement& deleteUnusedKind;
    const db::Statement& kindExists;

    // Operations (vid, naimen, i_id, exclude; id) and the price list's workbook.
    const db::Statement& operCount;
    const db::Statement& addOperation;
    const db::Statement& addFirstNorm;
    const db::Statement& changeOperation;
    const db::Statement& deleteUnusedOperation;
    const db::Statement& operationExists;
    const db::Statement& priceListExport;

    // Norm rows of one operation (o_id, d: the tiers in force on that day; id, v).
    const db::Statement& normRows;
    const db::Statement& setNorma;
    const db::Statement& setPrice;
    const db::Statement& setPrize;
    const db::Statement& addNorm;
    const db::Statement& lockOperation;
    const db::Statement& deleteNorm;

    // Tier sets by date: the set in force on a day (o_id, d), every operation's sets (their smallest
    // prices), one operation's history, the sets dated after a day; a revision's writes.
    const db::Statement& tierOn;
    const db::Statement& tierPrices;
    const db::Statement& tierHistory;
    const db::Statement& hasTierDates;
    const db::Statement& monthClosed;        // y, m: the earliest closed month from that month on (i_year, i_mnth)
    const db::Statement& revisionOperations;  // ops (integer[]): the operations a revision names
    const db::Statement& dropTierSet;         // o_id, d: the tiers of that date (replaced by a revision)
    const db::Statement& addDatedNorm;
    const db::Statement& whatIfEntries;       // first, next, ops: the entries a what-if re-prices

    // Nomenclature groups (id_nom1 … id_nom3; name, excl, id).
    const db::Statement& groups;
    const db::Statement& groupUsage;
    const db::Statement& addGroup;
    const db::Statement& changeGroup;
    const db::Statement& deleteUnusedGroup;
    const db::Statement& groupExists;
};

const Statements& Sql();

}  // namespace refbooks
