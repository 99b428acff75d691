#pragma once

// The language server's state and its answer to each message: the lifecycle (initialize,
// shutdown, exit), the documents, the settings and the features.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editors/gamedata-ls/diagnostic_schedule.h"
#include "editors/gamedata-ls/document_store.h"
#include "editors/gamedata-ls/frame_reader.h"
#include "editors/gamedata-ls/long_replies.h"
#include "editors/gamedata-ls/settings.h"

struct Server {
  bool initialized = false;
  bool shutDown = false;
  std::optional<int> exitStatus;  // set by exit: 0 after shutdown, 1 without
  ServerSettings settings;
  DocumentStore documents;
  DiagnosticSchedule schedule;
  std::vector<OutgoingMessage> outgoing;  // messages to write, in order
  std::deque<LongReply> replies;          // answers being written, a turn at a time
};

// Handles one frame of the message reader at time now.
void handleFrame(Server& server, const Frame& frame, Clock::time_point now);
// The same, letting go of the frame's body once it is parsed.
void handleFrame(Server& server, Frame&& frame, Clock::time_point now);
// Writes the long answers on until the time until, or until none is left; true while some are.
bool continueReplies(Server& server, Clock::time_point until);
// Publishes the diagnostics that are due at now. The caller does it when no further message is
// waiting, so that a burst of changes is analysed once.
void publishDueDiagnostics(Server& server, Clock::time_point now);
