# The two set-up commands: `make run` and `make test`. Both install only the
# Debian packages that are missing, then build incrementally.

SHELL := /bin/bash
.DEFAULT_GOAL := run

PACKAGES := g++ cmake ninja-build pkg-config freeglut3-dev libgl-dev libegl-dev \
	libgl1-mesa-dri libx11-dev libvorbis-dev libopenal-dev libpng-dev libsdl2-dev \
	libgtest-dev libbenchmark-dev
# Only the tests need these: a virtual X server, key events, window queries.
TEST_PACKAGES := xvfb xauth xdotool x11-utils python3
# Fuzzing (clang's libFuzzer), crash and memory checks, packaging checks.
TEST_PACKAGES += clang libclang-rt-14-dev strace valgrind desktop-file-utils \
	appstream dpkg-dev fakeroot file

BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
JOBS := $(shell nproc 2>/dev/null || echo 2)

# $(call install-missing,packages): apt-get install whatever dpkg does not
# report as installed; nothing at all when everything is there.
define install-missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q '^install ok installed$$' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
endef

# $(call configure,dir,extra cmake arguments): only when not configured yet;
# afterwards ninja re-runs cmake itself when a build file changes.
define configure
	@if [ ! -f $(1)/build.ninja ]; then \
	  cmake -S . -B $(1) -G Ninja $(2); \
	fi
endef

.PHONY: run test deps test-deps package

deps:
	$(call install-missing,$(PACKAGES))

test-deps: deps
	$(call install-missing,$(TEST_PACKAGES))

# Only the game and its sound files, not the tests.
run: deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	@targets="kestro-blast"; \
	if ninja -C $(BUILD) -t targets all 2>/dev/null | grep -q '^sounds:'; then targets="$$targets sounds"; fi; \
	cmake --build $(BUILD) -j $(JOBS) --target $$targets
	./$(BUILD)/kestro-blast

# The Debian package kestro-blast_<version>_<arch>.deb, in $(BUILD).
package: deps
	$(call install-missing,dpkg-dev fakeroot file)
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

# Release tree with every test, then the AddressSanitizer + UBSan tree with
# every test as well (its end-to-end scripts run the instrumented game), then
# the fuzz targets (clang, libFuzzer, ASan and UBSan), each for a bounded time.
# A file that fails to compile does not stop the rest (ninja -k 0; its tests
# then fail in ctest); every tree always runs and the target fails if any
# build or test failed.
test: test-deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	$(call configure,$(SANITIZE_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_SANITIZE=ON)
	$(call configure,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
	@status=0; \
	echo "== build: release ($(BUILD)) =="; \
	cmake --build $(BUILD) -j $(JOBS) -- -k 0 || status=1; \
	echo "== build: sanitizers ($(SANITIZE_BUILD)) =="; \
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- -k 0 || status=1; \
	echo "== build: fuzz targets ($(FUZZ_BUILD)) =="; \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) -- -k 0 || status=1; \
	echo "== ctest: release ($(BUILD)) =="; \
	(cd $(BUILD) && ctest -j $(JOBS) --output-on-failure) || status=1; \
	echo "== ctest: sanitizers ($(SANITIZE_BUILD)) =="; \
	(cd $(SANITIZE_BUILD) && ctest -j $(JOBS) --output-on-failure) || status=1; \
	echo "== ctest: fuzz targets ($(FUZZ_BUILD)) =="; \
	(cd $(FUZZ_BUILD) && ctest -j $(JOBS) --output-on-failure) || status=1; \
	[ $$status = 0 ] && echo "make test: all builds and tests passed" || echo "make test: FAILED"; \
	exit $$status
