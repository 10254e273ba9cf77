// The loopback fakes of the launcher's outside services, for tests and the fakeworld program:
// FakeServer (one server with faults and counts), World (the game's published world), the fixture
// helpers and the service registry.
#pragma once

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/fakeworld/services.h"
#include "tests/fakeworld/world.h"
