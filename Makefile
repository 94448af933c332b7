# tavroOVAMI: `make run` builds and starts the calculator; `make test` builds and tests everything.

# The two settings a packager changes.
MAKER_DOMAIN ?= example.com
APP_IDENTIFIER ?= com.example.ovami
# The program that opens addresses; the end-to-end tests point the automation build elsewhere.
HOST_OPENER ?= /usr/bin/xdg-open

JOBS ?= $(shell nproc)
CMAKE_SETTINGS = -DMAKER_DOMAIN=$(MAKER_DOMAIN) -DAPP_IDENTIFIER=$(APP_IDENTIFIER)
# No reset when the last client leaves: a program started just then would find no display.
XVFB = xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
# The version's one source; read only where a recipe needs it, once bootstrap has installed node.
APP_VERSION = $(shell node -p "require('./package.json').version")
PACKAGE_FILE = build/package/tavroovami_$(APP_VERSION)_amd64.deb
# The opener that the end-to-end tests read launches from.
RECORDING_OPENER = $(CURDIR)/e2e/fixtures/recording-opener.cjs

# The one recipe for a build tree: configures build/<tree> with the packager's settings and
# these CMake settings, then builds these targets.
# usage: $(call configure_and_build,<tree>,<CMake settings>,<targets>)
define configure_and_build
	cmake -S . -B build/$(1) $(CMAKE_SETTINGS) $(2)
	cmake --build build/$(1) -j $(JOBS) --target $(3)
endef

.PHONY: all bootstrap page build run dev automation test test-core test-unit test-page test-e2e test-install package \
        screenshot bench fuzz test-sanitize test-fuzz format clean e2e-program test-wayland test-wm \
        test-a11y test-hidpi test-package test-dev-server test-user test-user-mounts \
        test-translations

all: build

bootstrap:
	@scripts/bootstrap

page: bootstrap
	MAKER_DOMAIN=$(MAKER_DOMAIN) npm run --silent build:page

build: page
	$(call configure_and_build,release,-DCMAKE_BUILD_TYPE=Release -DHOST_TESTS=ON,tavroOVAMI)

run: build
	build/release/tavroOVAMI

# The page from the Vite development server in the real window, reloaded as page/ changes. Only
# this build loads it, and only this build admits calls from the server's origin.
dev: page
	$(call configure_and_build,dev,-DCMAKE_BUILD_TYPE=Debug -DHOST_DEV_SERVER=ON -DHOST_TESTS=OFF,tavroOVAMI)
	scripts/dev

AUTOMATION_SETTINGS = -DCMAKE_BUILD_TYPE=Release -DHOST_AUTOMATION=ON -DHOST_TESTS=OFF
automation: page
	$(call configure_and_build,automation,$(AUTOMATION_SETTINGS) -DHOST_OPENER=$(HOST_OPENER),tavroOVAMI)

test-unit: build
	cmake --build build/release -j $(JOBS)
	cd build/release && ctest --output-on-failure -j $(JOBS)

# The window shell's core, the shell service and their tests in a tree that never asks for GTK:
# a toolkit include creeping into the core fails this build.
test-core: bootstrap
	$(call configure_and_build,core,-DCMAKE_BUILD_TYPE=Release -DHOST_CORE_ONLY=ON,all)
	cd build/core && ctest --output-on-failure -j $(JOBS)

# With the bench runner's own tests, which also hold the bench's bare view to the program's
# engine settings.
test-page: bootstrap
	npm run --silent typecheck
	npm run --silent test:page
	npx vitest run --config bench/vitest.config.ts

# The end-to-end tests read what the program opens from the recording opener's log.
# The shipped build is tested from outside; a GTK module runs scripts in its page.
test-e2e: build e2e-program
	cmake --build build/release -j $(JOBS) --target page_script_module
	$(XVFB) npm run --silent test:e2e

# The automation build with the recording opener, which the end-to-end tests drive.
e2e-program: page
	$(call configure_and_build,automation,$(AUTOMATION_SETTINGS) -DHOST_OPENER=$(RECORDING_OPENER),tavroOVAMI)

# Desktop tests: each starts its own display, session bus and, where needed, window manager and
# accessibility bus (e2e/support/harness.ts), and runs without the X server of test-e2e.
DESKTOP_VITEST = npx vitest run --config e2e/desktops/vitest.config.ts

# A core of the end-to-end tests on a headless Wayland compositor, with no X server.
test-wayland: e2e-program
	E2E_DESKTOP=wayland npx vitest run --config e2e/vitest.config.ts \
	  page/fields page/preferences page/maker_link
	$(DESKTOP_VITEST) wayland

# The window and keyboard tests under a window manager, which gives focus and acts on the window.
test-wm: e2e-program
	E2E_DESKTOP=window-manager npx vitest run --config e2e/vitest.config.ts host/window page/fields
	$(DESKTOP_VITEST) window_manager

# The page and the menu through the accessibility bus, as a screen reader reads them.
test-a11y: e2e-program
	$(DESKTOP_VITEST) accessibility

# The page at double density, its window icon and the installed icons.
test-hidpi: e2e-program
	$(DESKTOP_VITEST) high_density

# The program as an ordinary user runs it: a dedicated system account with no password and no
# login shell (made on the first run, then reused) on a display, session bus and runtime folder
# of its own, its web process in a sandbox of user namespaces. Needs root, through sudo if need be.
test-user: test-user-mounts build e2e-program
	cmake --build build/release -j $(JOBS) --target page_script_module
	scripts/test-user

# That lane covers folders only in a mount namespace of its own, whatever its environment says.
test-user-mounts:
	scripts/test-user-mounts

# The package installed with apt and started on fresh Debian 12 and 13 systems (mmdebstrap from
# apt's own registry; needs root, through sudo if need be).
test-package: package
	scripts/test-package $(PACKAGE_FILE)

test-install: build
	scripts/test-install build/release $(APP_IDENTIFIER)

# The unit tests under ASan, UBSan and LSan (build/sanitize).
test-sanitize: page
	JOBS=$(JOBS) scripts/sanitize $(CMAKE_SETTINGS)

# The fuzz targets of host/fuzz (build/fuzz, clang): a short run for the tests, a longer one here.
test-fuzz: page
	JOBS=$(JOBS) scripts/fuzz 15

fuzz: page
	JOBS=$(JOBS) scripts/fuzz 60

# The development-server build (automation on, the recording opener) against a Vite server
# that the test starts: the page comes from the server, its calls are admitted, it reloads.
test-dev-server: page
	$(call configure_and_build,dev-automation,$(AUTOMATION_SETTINGS) -DHOST_DEV_SERVER=ON \
	  -DHOST_OPENER=$(RECORDING_OPENER),tavroOVAMI)
	$(XVFB) npx vitest run --config e2e/dev_server/vitest.config.ts

# The translation catalogues, checked before anything is built: each one readable and complete,
# none with a text left fuzzy, and the template in step with its sources (po/check).
test-translations: bootstrap
	po/check
	python3 po/tests/catalogues_test.py

test: test-translations test-core test-unit test-page test-e2e test-user test-install test-sanitize test-fuzz test-wayland test-wm test-a11y test-hidpi test-package \
      test-dev-server

package: page
	$(call configure_and_build,package,-DCMAKE_BUILD_TYPE=Release -DHOST_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr,tavroOVAMI)
	cd build/package && cpack
	@echo "package: $(PACKAGE_FILE)"

# Also the README's picture of the window in both looks, docs/window.png.
screenshot: build e2e-program
	scripts/screenshot build/release/tavroOVAMI build/screenshot.png
	$(XVFB) npx vite-node scripts/looks-picture.ts -- docs/window.png

# Benchmarks against a bare web view window; they report figures and never fail on them.
# The bench page goes to its own folder so that dist/ stays the page of the other builds.
BENCH_DIST = $(CURDIR)/build/bench/dist
BENCH_ROUNDS ?= 10
BENCH_BREAKDOWN_ROUNDS ?= 5
bench: e2e-program
	MAKER_DOMAIN=$(MAKER_DOMAIN) PAGE_BENCH=1 npx vite build page --outDir $(BENCH_DIST) --logLevel warn
	$(call configure_and_build,bench,-DCMAKE_BUILD_TYPE=Release -DHOST_TESTS=OFF -DHOST_BENCH=ON \
	  -DHOST_BENCH_LINGER_MS=7000 -DHOST_BENCHMARKS=ON -DPAGE_DIST=$(BENCH_DIST),\
	  tavroOVAMI bench_baseline serve_page_bench)
	npx tsc --noEmit -p bench/tsconfig.json
	npx vitest run --config bench/vitest.config.ts
	$(XVFB) npx vite-node bench/run.ts -- --rounds $(BENCH_ROUNDS) \
	  --breakdown-rounds $(BENCH_BREAKDOWN_ROUNDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	npx prettier --write .

clean:
	rm -rf build dist
