#pragma once

// Stand-in for the host's platform services and block reservation, put in front of the system
// host: answers what a test sets, keeps a log of every call and can refuse one reservation.
// Every other host call goes on to the system host.

#include <cstdint>
#include <string>

#include "host/host.h"

struct FakeHostServices {
  ServiceRegisters answer[5];     // by service number 1 to 4
  std::uint16_t laterDosVersion;  // AX for calls of service 1 after the first; 0: as the first
  int refusedReservation;         // which reservation (1 = the first) gives null; 0: none
  bool traceOnStandardError;      // also write the log to standard error, one line per call

  // One character per call in order: '1' to '4' for a service, 'R' for a reservation.
  std::string log;
  ServiceRegisters input[16];  // what each service call was given, in log order (services only)
  int serviceCalls;
  int reservations;
  std::uint16_t reservedSize[4];
  void* reserved[4];
};
extern FakeHostServices fakeHost;

// Puts the fake back to DOS 5.00 with nothing else present, no refusal, an empty log.
void resetFakeHost();

// The host that answers as fakeHost says.
Host& fakeServicesHost();
