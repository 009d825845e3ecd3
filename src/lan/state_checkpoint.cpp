/*
 * Saves the sharing state before a route so that restore can take back the route's changes while
 * keeping what is known of the files on disk. The one-argument constructor copies everything but
 * the tables and their cached texts and digest. The route constructor also leaves out the queue
 * and tombstones, noting the queue length and, for a change request, the named record's rows and
 * tombstones with their positions. restore swaps the copy back in, then cuts back or patches those
 * parts.
 */
#include "state_checkpoint.h"

#include <algorithm>

#include "json_fields.h"

namespace mavelo::lan {

namespace {

// The record a change request names, as the change route reads it.
std::string named_record(const Json& body) {
  // Reads the id where upsert and erase look for it, so the picked rows are the ones the route
  // touches.
  if (text_field(body, "type") == "upsert") {
    const auto rec = body.find("record");
    return rec != body.end() && rec->is_object() ? text_field(*rec, "id") : std::string();
  }
  return text_field(body, "id");
}

template <class Pick>
std::vector<std::pair<std::size_t, Json>> picked(const Json& rows, const Pick& pick) {
  std::vector<std::pair<std::size_t, Json>> out;
  // Positions are indexes in the array as it was before the route.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (pick(rows[i])) out.emplace_back(i, rows[i]);
  }
  return out;
}

// Whatever the pick matches now goes, and what it matched before comes back in its place.
template <class Pick>
void put_back(Json& rows, std::vector<std::pair<std::size_t, Json>>& saved, const Pick& pick) {
  auto& items = rows.get_ref<Json::array_t&>();
  // Rows [a, x, b] with x saved at 1: if the route replaced x in place or deleted it, erasing
  // leaves [a, b] and x goes back at 1. A row the route appended for a new id is erased with
  // nothing in its place. Saved rows are in rising order, so earlier inserts keep later positions
  // right.
  std::erase_if(items, pick);
  for (auto& [position, row] : saved) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(position, items.size())),
                 std::move(row));
  }
}

}  // namespace

// The tables and their cached texts and digest are moved aside so copying the state does not
// duplicate them, then handed back.
StateCheckpoint::StateCheckpoint(SharingState& state) : whole_queue_(true) {
  Json tables = std::exchange(state.tables, Json::object());
  auto tables_text = std::exchange(state.tables_text, std::nullopt);
  auto tombstones_text = std::exchange(state.tombstones_text, std::nullopt);
  auto copy_digest = std::exchange(state.copy_digest, std::nullopt);
  saved_ = state;
  state.tables = std::move(tables);
  state.tables_text = std::move(tables_text);
  state.tombstones_text = std::move(tombstones_text);
  state.copy_digest = copy_digest;
}

StateCheckpoint::StateCheckpoint(SharingState& state, std::string_view path, const Json& body) {
  Json queue = std::exchange(state.mutations, Json::array());
  Json tombstones = std::exchange(state.tombstones, Json::array());
  *this = StateCheckpoint(state);
  // The delegated checkpoint marks the whole queue, but this one keeps the live queue and
  // tombstones and only undoes their changes.
  whole_queue_ = false;
  state.mutations = std::move(queue);
  state.tombstones = std::move(tombstones);
  queue_length_ = state.mutations.size();

  // Other routes are undone only by cutting the queue back, and no record rows are saved.
  if (path != "/api/wifi/mutate" || !body.is_object()) return;
  change_request_ = true;
  table_name_ = text_field(body, "table");
  record_id_ = named_record(body);
  const auto same_record = [&](const Json& row) { return text_field(row, "id") == record_id_; };
  const auto same_tombstone = [&](const Json& t) {
    return text_field(t, "table") == table_name_ && same_record(t);
  };
  tombstones_were_rows_ = state.tombstones.is_array();
  if (tombstones_were_rows_) {
    tombstones_ = picked(state.tombstones, same_tombstone);
  } else {
    tombstones_if_not_rows_ = state.tombstones;
  }
  if (!state.tables.is_object()) return;
  const auto table = state.tables.find(table_name_);
  // When an upsert created the table, restore erases it rather than leaving a new array behind.
  table_existed_ = table != state.tables.end();
  if (!table_existed_) return;
  table_was_rows_ = table->is_array();
  if (table_was_rows_) {
    rows_ = picked(*table, same_record);
  } else {
    table_if_not_rows_ = *table;
  }
}

void StateCheckpoint::restore(SharingState& state) {
  // What is known of the files themselves stays as it is now.
  Json tables = std::move(state.tables);
  Json queue = std::move(state.mutations);
  Json tombstones = std::move(state.tombstones);
  // These and the tables are pulled out before the state is replaced, and the ones kept are put
  // back after.
  auto unreadable = std::move(state.fichiers_illisibles);
  const bool applied_file_untrusted = state.applied_file_untrusted;
  state = std::move(saved_);
  state.tables = std::move(tables);
  state.fichiers_illisibles = std::move(unreadable);
  state.applied_file_untrusted = applied_file_untrusted;
  state.copy_changed();
  // A whole-queue checkpoint keeps the saved queue and tombstones along with the current tables.
  if (whole_queue_) return;
  // The route only appended to the queue.
  if (queue.is_array() && queue.size() > queue_length_) {
    // A queue that is not longer than recorded is left as it is.
    queue.get_ref<Json::array_t&>().resize(queue_length_);
  }
  state.mutations = std::move(queue);
  state.tombstones = std::move(tombstones);
  if (!change_request_) return;

  const auto same_record = [&](const Json& row) { return text_field(row, "id") == record_id_; };
  const auto same_tombstone = [&](const Json& t) {
    return text_field(t, "table") == table_name_ && same_record(t);
  };
  if (!tombstones_were_rows_) {
    state.tombstones = std::move(tombstones_if_not_rows_);
  } else if (state.tombstones.is_array()) {
    put_back(state.tombstones, tombstones_, same_tombstone);
  }
  if (!state.tables.is_object()) return;
  if (!table_existed_) {
    state.tables.erase(table_name_);
    return;
  }
  Json& table = state.tables[table_name_];
  if (!table_was_rows_) {
    table = std::move(table_if_not_rows_);
  } else if (table.is_array()) {
    put_back(table, rows_, same_record);
  }
}

}  // namespace mavelo::lan
