// The sharing state as it was before a route, to take back what the route changed when
// the state files cannot keep it: a change is accepted only once it is on the disk.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sharing_state.h"

namespace mavelo::lan {

class StateCheckpoint {
 public:
  // Everything but the tables, the queue and the tombstones, which can be large and
  // which a route changes in known ways only: the queue only grows, and of the tables
  // and tombstones a change request (`path` "/api/wifi/mutate" and its `body`) touches
  // only the record it names, whose rows are kept.
  StateCheckpoint(SharingState& state, std::string_view path, const Json& body);

  // Everything but the tables, the queue included: for a confirmation, which empties it.
  explicit StateCheckpoint(SharingState& state);

  // Puts the state back as it was when the checkpoint was taken, but for what it knows
  // of the files on the disk.
  void restore(SharingState& state);

 private:
  // The elements of an array a predicate picks, with their positions.
  using Picked = std::vector<std::pair<std::size_t, Json>>;

  SharingState saved_;
  bool whole_queue_ = false;
  std::size_t queue_length_ = 0;
  bool change_request_ = false;
  std::string table_name_;
  std::string record_id_;
  bool table_existed_ = false;
  bool table_was_rows_ = false;
  Json table_if_not_rows_;  // a table that was not an array, kept whole
  Picked rows_;
  bool tombstones_were_rows_ = false;
  Json tombstones_if_not_rows_;
  Picked tombstones_;
};

}  // namespace mavelo::lan
