# The two set-up commands: `make run` and `make test`. Both install only the
# Debian packages that are missing, then build incrementally.

SHELL := /bin/bash
.DEFAULT_GOAL := run

PACKAGES := g++ cmake ninja-build pkg-config freeglut3-dev libgl-dev libegl-dev \
	libgl1-mesa-dri libx11-dev libvorbis-dev libopenal-dev libpng-dev libsdl2-dev \
	libgtest-dev libbenchmark-dev
# Only the tests need these: a virtual X server, key events, window queries.
TEST_PACKAGES := xvfb xauth xdotool x11-utils python3 gdb
# Fuzzing (clang's libFuzzer), crash and memory checks.
TEST_PACKAGES += clang libclang-rt-14-dev strace valgrind
# Building and checking the Debian package (make package, tests/e2e/package.sh).
PACKAGE_TOOLS := debhelper dpkg-dev fakeroot file git lintian devscripts groff-base \
	desktop-file-utils appstream
TEST_PACKAGES += $(PACKAGE_TOOLS)
# The web build (emscripten; dpkg-dev unpacks the Ogg/Vorbis sources) and its
# browser tests (chromium over the DevTools protocol, from node).
WEB_PACKAGES := emscripten dpkg-dev
TEST_PACKAGES += $(WEB_PACKAGES) chromium

BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
WEB_BUILD := build-web
# Debian's emcc needs its JavaScript modules (acorn) from Debian's node folder.
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
JOBS := $(shell nproc 2>/dev/null || echo 2)
# ctest runs two tests more than there are cores: the sound capture and the
# end-to-end sessions run in real time and spend most of it waiting, each
# fuzzer runs for a fixed minute whatever its share of a core, and the suite
# holds on a busy machine.
TEST_JOBS := $(shell echo $$(($(JOBS) + 2)))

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

.PHONY: run test deps test-deps package dist test-s390x test-arm64 screenshots web web-serve web-test web-dist

deps:
	$(call install-missing,$(PACKAGES))

test-deps: deps
	$(call install-missing,$(TEST_PACKAGES))

# Only the game, its sound files and desktop icons (all that
# `cmake --install` lays out) and the headless runner, not the tests.
run: deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	@targets="kestro-blast kestro-sim"; \
	for t in sounds icons; do \
	  if ninja -C $(BUILD) -t targets all 2>/dev/null | grep -q "^$$t:"; then targets="$$targets $$t"; fi; \
	done; \
	cmake --build $(BUILD) -j $(JOBS) --target $$targets
	./$(BUILD)/kestro-blast

# The Debian package kestro-blast_<version>_<arch>.deb, in $(BUILD): the
# source package and the binary one built by debhelper (debian/) from the
# source tarball unpacked in $(BUILD)/deb, with Debian's build flags, then
# both checked by lintian (the .changes lists the .dsc and the .deb).
package: deps
	$(call install-missing,$(PACKAGE_TOOLS))
	bash packaging/build-deb.sh . $(BUILD)/deb $(JOBS)
	cp $(BUILD)/deb/kestro-blast_*.deb $(BUILD)/
	lintian --pedantic -I -E --fail-on error,warning $(BUILD)/deb/kestro-blast_*.changes
	@ls $(BUILD)/kestro-blast_*.deb

# The source tarball $(BUILD)/kestro-blast-<version>.tar.gz: the files git
# knows of, committed or not; the same tree always gives the same bytes.
dist:
	@bash packaging/make-dist.sh . $(BUILD)

# The sound loaders' unit tests built for s390x (big-endian) and run under
# qemu-user; installs the cross compiler and the s390x libraries it needs.
test-s390x: deps
	bash tests/cross/run_s390x.sh $(BUILD)

# The three pictures README shows, drawn by the headless runner from fixed
# runs (so they change only when what the game draws changes): the title, a
# fight on the way (the spread gun, the ally beside the player) and the fortress.
screenshots: deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	cmake --build $(BUILD) -j $(JOBS) --target kestro-sim
	@data=$$(mktemp -d); sim=./$(BUILD)/kestro-sim; \
	$$sim --frames 200 --shot 200:docs/screenshot-title.png --data $$data >/dev/null && \
	$$sim --pilot easy --frames 2000 --shot 2000:docs/screenshot-fight.png --data $$data >/dev/null && \
	$$sim --pilot easy --invulnerable --frames 7600 --shot 7600:docs/screenshot-fortress.png \
	  --data $$data >/dev/null; status=$$?; rm -rf $$data; exit $$status
	@ls -l docs/screenshot-*.png

# The web build in $(WEB_BUILD): the sounds come from the native tree's
# generator; libogg and libvorbis are built from Debian's sources on the first
# configure and kept in $(WEB_BUILD)/deps.
web: deps
	$(call install-missing,$(WEB_PACKAGES))
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	cmake --build $(BUILD) -j $(JOBS) --target sounds
	@if [ ! -f $(WEB_BUILD)/build.ninja ]; then \
	  emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DKESTRO_SOUNDS=$(CURDIR)/$(BUILD)/snd; \
	fi
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	node web/serve.js $(WEB_BUILD) 8080

# The folder to publish on any static web host, $(WEB_BUILD)/dist: hashed
# file names, a web app manifest with the game's icons, a service worker for
# offline play, a .gz and a .br copy beside each file (README, "The web build").
web-dist: web
	cmake --build $(BUILD) -j $(JOBS) --target make-icons
	./$(BUILD)/make-icons $(WEB_BUILD)/icons 32 192 512
	node web/make_dist.js $(WEB_BUILD) $(WEB_BUILD)/icons $(WEB_BUILD)/dist

# The browser tests: playwright-core (pinned in tests/web/package-lock.json)
# installed once into $(WEB_BUILD)/npm, Debian's chromium, and the native
# runner of the release tree for the digests.
web-test: web-dist
	$(call install-missing,chromium $(if $(shell command -v npm),,npm))
	@mkdir -p $(WEB_BUILD)/npm; \
	if ! cmp -s tests/web/package-lock.json $(WEB_BUILD)/npm/package-lock.json || \
	   [ ! -d $(WEB_BUILD)/npm/node_modules/playwright-core ]; then \
	  cp tests/web/package.json tests/web/package-lock.json $(WEB_BUILD)/npm/ && \
	  (cd $(WEB_BUILD)/npm && npm ci --no-audit --no-fund --loglevel=error); \
	fi
	cmake --build $(BUILD) -j $(JOBS) --target kestro-sim
	NODE_PATH=$(CURDIR)/$(WEB_BUILD)/npm/node_modules KESTRO_WEB_BUILD=$(WEB_BUILD) \
	  KESTRO_SIM=$(BUILD)/kestro-sim node tests/web/browser_test.js

# Release tree with its unit tests, pinned digests and pictures, the package
# and one whole session of the release game; then the AddressSanitizer + UBSan
# tree with every test (its whole-run checks and end-to-end scripts, labelled
# sanitizer_tree in the release tree, run the instrumented game once, there);
# then the fuzz targets (clang, libFuzzer, ASan and UBSan), each for a bounded
# time; then the web build and its browser tests.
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
	(cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure -LE sanitizer_tree) || status=1; \
	echo "== ctest: sanitizers ($(SANITIZE_BUILD)) =="; \
	(cd $(SANITIZE_BUILD) && ctest -j $(TEST_JOBS) --output-on-failure) || status=1; \
	echo "== ctest: fuzz targets ($(FUZZ_BUILD)) =="; \
	(cd $(FUZZ_BUILD) && ctest -j $(TEST_JOBS) --output-on-failure) || status=1; \
	echo "== web build and browser tests ($(WEB_BUILD)) =="; \
	$(MAKE) --no-print-directory web-test || status=1; \
	[ $$status = 0 ] && echo "make test: all builds and tests passed" || echo "make test: FAILED"; \
	exit $$status

# Replays across architectures (tests/cross/arm64_replays.sh): the headless
# runner cross-built for arm64 and run under qemu-user plays the native
# runner's replays to the same digests and records the same files. Not part
# of make test: it fetches an arm64 Debian root (about 600 MB) once.
ARCH_PACKAGES := g++-aarch64-linux-gnu debootstrap qemu-user
test-arm64: deps
	$(call install-missing,$(ARCH_PACKAGES))
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	@targets="kestro-sim"; \
	if ninja -C $(BUILD) -t targets all 2>/dev/null | grep -q '^sounds:'; then targets="$$targets sounds"; fi; \
	cmake --build $(BUILD) -j $(JOBS) --target $$targets
	bash tests/cross/arm64_replays.sh $(BUILD)
