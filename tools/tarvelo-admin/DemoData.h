#pragma once

// The demo book: a plausible shipping department's data, the same on every run for the same
// day, so that the program can be shown, tried and measured without real data.

namespace engine {
class Database;
}

namespace admin::demo {

constexpr int DefaultShipmentCount = 3000;

// Fills a database that has just been given the schema: the firm's name, 30 customers' jobs
// with their packaging, truck lines, late reasons, Virirezuzo's purchase orders and
// `shipments` shipments scheduled around today in every status. One workspace transaction:
// either all of it is stored or nothing.
void fill(engine::Database& database, int shipments);

// Gives an empty database the schema and the demo book. The indexes come last, built in one
// sort each, so that a book of a million shipments loads in seconds rather than a minute.
void createBook(engine::Database& emptyDatabase, int shipments);

} // namespace admin::demo
