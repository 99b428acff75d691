/*
 * Answers the probe's service and reservation calls from the global fakeHost and records them
 * there. A test calls resetFakeHost, changes the answers it cares about, runs the code on
 * fakeServicesHost and then reads the log. The host object itself keeps no test state, so one
 * instance serves all tests.
 */
#include "tests/probe/fake_host_services.h"

#include <cstdio>

FakeHostServices fakeHost;

namespace {

// The blocks handed out; the probe never touches their contents.
alignas(16) unsigned char blocks[4][4000];

class FakeServicesHost final : public HostWrapper {
 public:
  FakeServicesHost() : HostWrapper(systemHost()) {}
  ServiceRegisters platformService(std::uint8_t service, ServiceRegisters in) override;
  void* reserveBlock(std::uint16_t size) override;
};

}  // namespace

Host& fakeServicesHost() {
  static FakeServicesHost host;
  return host;
}

void resetFakeHost() {
  // Assigning a fresh value also clears the log and the counters of the test before.
  fakeHost = FakeHostServices{};
  fakeHost.answer[platformService::dosVersion].ax = 0x0005;
  fakeHost.answer[platformService::trueVersion].bx = 0x0005;
  fakeHost.answer[platformService::desqviewCheck].ax = 0x2BFF;
  fakeHost.answer[platformService::windowsCheck].ax = 0x1600;
}

ServiceRegisters FakeServicesHost::platformService(std::uint8_t service, ServiceRegisters in) {
  // Only the first 16 inputs are kept, though the count goes on.
  if (fakeHost.serviceCalls < 16) fakeHost.input[fakeHost.serviceCalls] = in;
  ++fakeHost.serviceCalls;
  // Must be read before this call is added to the log, or the first version call would look like a
  // later one.
  bool firstVersionCall = fakeHost.log.find('1') == std::string::npos;
  fakeHost.log += static_cast<char>('0' + service);
  if (fakeHost.traceOnStandardError) std::fprintf(stderr, "service %d\n", service);
  if (service < 1 || service > 4) return in;
  ServiceRegisters out = fakeHost.answer[service];
  if (service == platformService::dosVersion && !firstVersionCall &&
      fakeHost.laterDosVersion != 0) {
    out.ax = fakeHost.laterDosVersion;
  }
  return out;
}

void* FakeServicesHost::reserveBlock(std::uint16_t size) {
  int number = ++fakeHost.reservations;
  fakeHost.log += 'R';
  // Reservations count from 1, so a refusedReservation of 0 matches none; the fifth is refused
  // because there are four blocks.
  bool refused = number == fakeHost.refusedReservation || number > 4;
  if (fakeHost.traceOnStandardError) {
    std::fprintf(stderr, "reserve %u%s\n", static_cast<unsigned>(size), refused ? ": refused" : "");
  }
  if (refused) return nullptr;
  fakeHost.reservedSize[number - 1] = size;
  fakeHost.reserved[number - 1] = blocks[number - 1];
  return blocks[number - 1];
}
