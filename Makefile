# tavroOVAMI: `make run` builds and starts the calculator; `make test` builds and tests everything.

# The two settings a packager changes.
MAKER_DOMAIN ?= example.com
APP_IDENTIFIER ?= com.example.ovami
# The program that opens addresses in the release program and the package.
HOST_OPENER ?= /usr/bin/xdg-open

JOBS ?= $(shell nproc)
# The backend of make build and make run: gtk (GTK 3, the default and the package's) or gtk4
# (GTK 4 with WebKitGTK 6.0, build/program/gtk4/tavroOVAMI, whose packages only it installs).
BACKEND ?= gtk
ifeq ($(BACKEND),gtk)
PROGRAM_TARGET = tavroOVAMI
PROGRAM_FILE = build/program/tavroOVAMI
else ifeq ($(BACKEND),gtk4)
PROGRAM_TARGET = tavroOVAMI-gtk4
PROGRAM_FILE = build/program/gtk4/tavroOVAMI
else
$(error BACKEND is gtk or gtk4, not $(BACKEND))
endif
# The bootstrap groups of the chosen backend.
BACKEND_GROUPS = build run $(if $(filter gtk4,$(BACKEND)),gtk4)
# Make's messages on entering and leaving folders say nothing a reader needs.
MAKEFLAGS += --no-print-directory
# Every tree compiles through ccache (installed by bootstrap), so a source compiled with the
# same flags in another tree, or in an earlier build of the same one, is not compiled again.
# Paths below the checkout count as relative, so clones elsewhere share the cache too.
export CMAKE_C_COMPILER_LAUNCHER ?= ccache
export CMAKE_CXX_COMPILER_LAUNCHER ?= ccache
export CCACHE_BASEDIR ?= $(CURDIR)
CMAKE_SETTINGS = -DMAKER_DOMAIN=$(MAKER_DOMAIN) -DAPP_IDENTIFIER=$(APP_IDENTIFIER) \
  -DHOST_OPENER=$(HOST_OPENER) -DCMAKE_C_COMPILER_LAUNCHER=$(CMAKE_C_COMPILER_LAUNCHER) \
  -DCMAKE_CXX_COMPILER_LAUNCHER=$(CMAKE_CXX_COMPILER_LAUNCHER)
# An X server of the command's own, which takes a free display itself: lanes start them beside
# each other. Only for what runs on the display it is given; the end-to-end and desktop test
# files start their own.
XVFB = scripts/on-display
# The version's one source; read only where a recipe needs it, once bootstrap has installed node.
APP_VERSION = $(shell node -p "require('./package.json').version")
PACKAGE_FILE = build/package/tavroovami_$(APP_VERSION)_amd64.deb

# The one recipe for a build tree: configures build/<tree> with the packager's settings and
# these CMake settings, then builds these targets. A tree is configured again only when the
# settings changed; CMake itself notices a changed CMakeLists.txt when it builds.
# usage: $(call configure_and_build,<tree>,<CMake settings>,<targets>)
define configure_and_build
	@settings='$(strip $(CMAKE_SETTINGS) $(2))'; \
	if [ ! -f build/$(1)/CMakeCache.txt ] || [ "$$(cat build/$(1)/make-settings 2>/dev/null)" != "$$settings" ]; then \
	  echo "cmake -S . -B build/$(1) $$settings"; \
	  cmake -S . -B build/$(1) $$settings && echo "$$settings" >build/$(1)/make-settings; \
	fi
	cmake --build build/$(1) -j $(JOBS) --target $(3)
endef

# The program tree, build/program: one compiled runtime, linked into the release program
# (build/program/tavroOVAMI) and its variants, each in a folder of its own and also named
# tavroOVAMI: automation/ (WebKitWebDriver may drive it; it opens addresses through the
# recording opener of the end-to-end tests), dev/ (the page from the development server),
# dev-automation/ (both) and, with make bench, bench/. The unit tests, the GTK 4 programs and
# the package come from this tree too. The packages the configure step only looks for,
# GoogleTest for the tests and GTK 4 with WebKitGTK 6.0 for the GTK 4 programs, are part of the
# tree's settings, found or not: a tree configured before make test installed them (by make run
# on a fresh machine, which needs neither) is configured again once they are there, and
# whichever target asks builds with what is installed, so make run and make test do not
# configure the tree again in turn. Read as the recipe runs, after bootstrap-test may have
# installed them; BACKEND=gtk4 requires GTK 4.
found = $(shell pkg-config --exists $(1) && echo ON || echo OFF)
GTK4_FOUND = $(call found,gtk4 gtk4-x11 gtk4-wayland webkitgtk-6.0)
PROGRAM_SETTINGS = -DCMAKE_BUILD_TYPE=Release -DHOST_BENCHMARKS=OFF \
  -DHOST_TESTS=$(call found,gtest) -DHOST_GTK4=$(if $(filter gtk4,$(BACKEND)),ON,$(GTK4_FOUND))
# In make test the lanes after the first take the tree it built (PROGRAMS_BUILT, see
# scripts/lanes): lanes that run beside each other never build in the tree they all use.
program = $(if $(PROGRAMS_BUILT),,$(call configure_and_build,program,$(PROGRAM_SETTINGS),$(1)))

.PHONY: all bootstrap bootstrap-test page build run dev automation test test-core test-unit test-page \
        test-e2e test-install package screenshot bench fuzz test-sanitize test-fuzz format clean \
        e2e-program programs test-wayland test-wm test-a11y test-hidpi test-package test-dev-server \
        test-user test-user-mounts test-translations test-gtk4 test-setup \
        test-package-checks test-reproducible

all: build

# What building and running need; the tests' own packages come with bootstrap-test.
bootstrap:
	@scripts/bootstrap $(BACKEND_GROUPS)

bootstrap-test:
	@scripts/bootstrap all

# Built again only when a file it is made from is newer than the last build, or the domain
# changed: each lane of make test asks for it, and a new page means packing it and linking again.
PAGE_INPUTS = page package.json package-lock.json
page: bootstrap
	@stamp=build/page-built; \
	if [ ! -f $$stamp ] || [ ! -d dist ] || [ "$$(cat $$stamp)" != "$(MAKER_DOMAIN)" ] || \
	   [ -n "$$(find $(PAGE_INPUTS) -newer $$stamp -print -quit)" ]; then \
	  echo "MAKER_DOMAIN=$(MAKER_DOMAIN) npm run --silent build:page"; \
	  MAKER_DOMAIN=$(MAKER_DOMAIN) npm run --silent build:page && mkdir -p build && \
	  echo "$(MAKER_DOMAIN)" >$$stamp; \
	fi

build: page
	$(call program,$(PROGRAM_TARGET))

run: build
	$(PROGRAM_FILE)

# The page from the Vite development server in the real window, reloaded as page/ changes. Only
# this variant loads it, and only this variant admits calls from the server's origin.
dev: page
	$(call program,tavroOVAMI-dev)
	scripts/dev

# The automation variant, which the end-to-end tests drive.
automation e2e-program: page
	$(call program,tavroOVAMI-automation)

# Everything that make test takes from the program tree, built once at its start: the release
# program and its variants, the unit tests and the package.
# The catalogues are checked first: a broken one fails the first lane before anything is built.
programs: test-translations page bootstrap-test
	$(call program,all)
	$(package_from_program)

test-unit: bootstrap-test page
	$(call program,all)
	cd build/program && ctest --output-on-failure -j $(JOBS)

# The window shell's core, the shell service and their tests in a tree that never asks for GTK:
# a toolkit include creeping into the core fails this build. Its tests are all it is for, so they
# are asked for rather than looked for.
test-core: bootstrap-test
	$(call configure_and_build,core,-DCMAKE_BUILD_TYPE=Release -DHOST_CORE_ONLY=ON -DHOST_TESTS=ON,all)
	cd build/core && ctest --output-on-failure -j $(JOBS)

# With the bench runner's own tests, which also hold the bench's bare view to the program's
# engine settings. tsc is one process, and vitest runs one worker where there are two cores, so
# the type checks run beside the page's own tests, which start no process and no display; their
# output follows the tests', and either failing fails the lane once both have ended. The
# helpers' and the bench's tests, which start processes and displays, run after them.
PAGE_TYPECHECK_LOG = build/page-typecheck.log
test-page: bootstrap-test
	@mkdir -p build; echo "npm run --silent typecheck (beside the page's tests)"; \
	npm run --silent typecheck >$(PAGE_TYPECHECK_LOG) 2>&1 & typecheck=$$!; \
	echo "npx vitest run --root page"; npx vitest run --root page; tests=$$?; \
	wait $$typecheck; checked=$$?; cat $(PAGE_TYPECHECK_LOG); \
	[ $$checked -eq 0 ] || echo "typecheck failed"; [ $$checked -eq 0 ] && exit $$tests; exit $$checked
	npx vitest run --config e2e/support/vitest.config.ts
	npx vitest run --config bench/vitest.config.ts

# The end-to-end tests read what the program opens from the recording opener's log.
# The shipped build is tested from outside; a GTK module runs scripts in its page. Each file
# starts a display and a session bus of its own, and two run at once (e2e/vitest.config.ts).
test-e2e: bootstrap-test page
	$(call program,tavroOVAMI tavroOVAMI-automation page_script_module)
	npm run --silent test:e2e

# Desktop tests: each starts its own display, session bus and, where needed, window manager and
# accessibility bus (e2e/support/desktops.ts).
DESKTOP_VITEST = npx vitest run --config e2e/desktops/vitest.config.ts

# A core of the end-to-end tests on a headless Wayland compositor, with no X server.
test-wayland: bootstrap-test e2e-program
	E2E_DESKTOP=wayland npx vitest run --config e2e/vitest.config.ts \
	  page/fields page/preferences page/maker_link
	$(DESKTOP_VITEST) wayland

# The window and keyboard tests under a window manager, which gives focus and acts on the window.
test-wm: bootstrap-test e2e-program
	$(call program,window_size_hints)
	E2E_DESKTOP=window-manager npx vitest run --config e2e/vitest.config.ts host/window page/fields
	$(DESKTOP_VITEST) window_manager

# The end-to-end tests against the GTK 4 programs (E2E_BACKEND=gtk4, e2e/support/backend.ts): the
# suite, each file on a display of its own, and the Wayland, window-manager and double-density
# desktops' own files (the last installs the release program). That engine takes no input from
# WebDriver, so on X the tests' clicks and keys go through the X server
# (e2e/support/display_input.ts); on Wayland nothing gives the GTK 4 page input, and GTK 4.8 shows a
# screen reader none of it (e2e/desktops/accessibility.test.ts says why at its top). The tests about
# GTK 3 itself skip there; each file says why at its top. Its page is held to the GTK 3 pictures
# drawn with the slight text hinting that engine always uses (e2e/support/pictures.ts). The
# window-manager file sets its size hints through a helper of its own, window_size_hints.
test-gtk4: bootstrap-test page
	$(call program,tavroOVAMI tavroOVAMI-gtk4 tavroOVAMI-gtk4-automation window_size_hints)
	E2E_BACKEND=gtk4 npx vitest run --config e2e/vitest.config.ts
	E2E_BACKEND=gtk4 $(DESKTOP_VITEST) wayland window_manager high_density

# The page and the menu through the accessibility bus, as a screen reader reads them.
test-a11y: bootstrap-test e2e-program
	$(DESKTOP_VITEST) accessibility

# The page at double density, its window icon and the installed icons (the program tree's install,
# which takes the release program).
test-hidpi: bootstrap-test build e2e-program
	$(DESKTOP_VITEST) high_density

# The program as an ordinary user runs it: a dedicated system account with no password and no
# login shell (made on the first run, then reused) on a display, session bus and runtime folder
# of its own, its web process in a sandbox of user namespaces. Needs root, through sudo if need be
# (scripts/as-root, which ends it with the run).
test-user: bootstrap-test page test-user-mounts
	$(call program,tavroOVAMI tavroOVAMI-automation page_script_module)
	scripts/test-user

# That lane covers folders only in a mount namespace of its own, whatever its environment says.
test-user-mounts:
	scripts/test-user-mounts

# The package installed with apt and started on fresh Debian 12 and 13 systems (mmdebstrap from
# apt's own registry; needs root, through sudo if need be, see test-user).
# In make test the first lane has made the package (PROGRAMS_BUILT, see scripts/lanes), and this
# lane, which runs beside the others, builds nothing in the program tree they use.
test-package: bootstrap-test $(if $(PROGRAMS_BUILT),,package)
	scripts/test-package $(PACKAGE_FILE)

# Debian's own checks of the package that need no system to install it on: its program hardened
# as Debian builds its own (hardening-check), and no error or warning from lintian.
test-package-checks: bootstrap-test $(if $(PROGRAMS_BUILT),,package)
	scripts/check-package $(PACKAGE_FILE) build/program/compile_commands.json

# Two builds of one commit give the same package, byte for byte: the checkout's own (or one in a
# clone of the commit, when the checkout has changes), and one in another clone at another path,
# with another umask, locale, time zone and clock, and no ccache (scripts/test-reproducible).
test-reproducible: bootstrap-test $(if $(PROGRAMS_BUILT),,package)
	scripts/test-reproducible $(PACKAGE_FILE)

test-install: bootstrap-test build
	scripts/test-install build/program $(APP_IDENTIFIER)

# The unit tests under ASan, UBSan and LSan (build/sanitize, the clang tree the fuzz targets share).
test-sanitize: bootstrap-test page
	JOBS=$(JOBS) scripts/sanitize $(CMAKE_SETTINGS)

# The fuzz targets of host/fuzz (build/sanitize): a short run for the tests, a longer one here.
test-fuzz: bootstrap-test page
	JOBS=$(JOBS) scripts/fuzz 15

fuzz: page
	JOBS=$(JOBS) scripts/fuzz 60

# The development-server build (automation on, the recording opener) against a Vite server
# that the test starts: the page comes from the server, its calls are admitted, it reloads.
test-dev-server: bootstrap-test page
	$(call program,tavroOVAMI-dev-automation)
	$(XVFB) npx vitest run --config e2e/dev_server/vitest.config.ts

# What runs the tests: whatever make ran before and whatever it installed since, a target finds
# the targets it builds (scripts/test-setup: the program tree's configure steps in a copy of the
# checkout); an interrupted make test exits only once every lane has ended, also those run as
# root (scripts/test-lanes); and bootstrap leaves nothing running when a step fails
# (scripts/test-bootstrap).
test-setup: bootstrap-test
	scripts/test-setup
	scripts/test-lanes
	scripts/test-bootstrap

# The translation catalogues, checked before anything is built: each one readable and complete,
# none with a text left fuzzy, and the template in step with its sources (po/check).
test-translations: bootstrap-test
	po/check
	python3 po/tests/catalogues_test.py

# The lanes of make test (scripts/lanes): each starts with a line naming it and ends with one
# saying whether it passed and how long it took; its output is in build/lanes/<lane>.log and is
# shown whole when it fails; a table of the lanes and their times closes the run. The first lane
# builds what the others share. The lanes of BESIDE_LANES run in the background beside the
# others: test-package waits mostly on the network and the disk, and test-reproducible compiles
# at the lowest priority, in the time the others leave the processor idle. The others use the
# processor one at a time, but for lanes joined by commas: each starts its own display and
# buses, they share nothing and are short, and they run beside each other.
BESIDE_LANES = test-package test-reproducible
TEST_LANES = test-core,test-setup,test-package-checks test-unit test-page test-e2e test-gtk4 \
  test-user,test-install,test-wayland,test-wm,test-a11y,test-hidpi,test-dev-server \
  test-sanitize test-fuzz
test: bootstrap-test
	@MAKE='$(MAKE)' exec scripts/lanes programs --beside $(BESIDE_LANES) -- $(TEST_LANES)

# The package is made from the program tree's release program. Its files and archives carry the
# time of the commit it is built from (that of package.json outside a git checkout), so that two
# builds of one commit give the same bytes whenever and wherever they run; and CPack writes the
# archive's members under the usual umask, since it gives them the modes its files were made with.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y package.json)
define package_from_program
	cd build/program && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) \
	  cpack -B $(CURDIR)/build/package >/dev/null
	@echo "package: $(PACKAGE_FILE)"
endef
package: page
	@scripts/bootstrap package
	$(call program,tavroOVAMI)
	$(package_from_program)

# Also the README's picture of the window in both looks, docs/window.png.
screenshot: bootstrap-test build e2e-program
	scripts/screenshot build/program/tavroOVAMI build/screenshot.png
	$(XVFB) npx vite-node scripts/looks-picture.ts -- docs/window.png

# Benchmarks against a bare web view window; they report figures and never fail on them. The
# GTK 4 program is measured beside the GTK 3 one and beside a bare GTK 4 view.
# The bench page goes to its own folder so that dist/ stays the page of the other builds.
BENCH_DIST = $(CURDIR)/build/program/bench/dist
BENCH_ROUNDS ?= 10
BENCH_BREAKDOWN_ROUNDS ?= 5
bench: bootstrap-test e2e-program
	MAKER_DOMAIN=$(MAKER_DOMAIN) PAGE_BENCH=1 npx vite build page --outDir $(BENCH_DIST) --logLevel warn
	$(call configure_and_build,program,$(PROGRAM_SETTINGS) -DHOST_BENCHMARKS=ON \
	  -DHOST_BENCH_LINGER_MS=7000 -DBENCH_PAGE_DIST=$(BENCH_DIST),\
	  tavroOVAMI-bench bench_baseline serve_page_bench tavroOVAMI-gtk4-bench bench_baseline_gtk4)
	npx tsc --noEmit -p bench/tsconfig.json
	npx vitest run --config bench/vitest.config.ts
	$(XVFB) npx vite-node bench/run.ts -- --rounds $(BENCH_ROUNDS) \
	  --breakdown-rounds $(BENCH_BREAKDOWN_ROUNDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	npx prettier --write .

clean:
	rm -rf build dist
