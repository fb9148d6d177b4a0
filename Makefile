# make demo: install what is missing, build zubc and zubsim, compile the HelloWorld sample and the
# SpriteGame project and run them.
# make ide: install what is missing, build zubide and start it.
# make test: install what is missing, build, run every test.
# make test-link: the end-to-end link test with TiEmu (CI runs it too).
# make install: build, then install under PREFIX (DESTDIR honoured).
# make package: build, then the Debian package build/zub-basic_VERSION_ARCH.deb.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-link install package sanitize fuzz demo ide diff68k bench-run clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) sanitize

# The end-to-end link test: zubsend against TiEmu running PedroM (not in
# make test: PedroM now and then stops at an error box over a listing, so
# a run that fails is tried again, each time on a freshly started emulator).
LINK_TEST_TRIES ?= 3
test-link: build
	@for try in $$(seq $(LINK_TEST_TRIES)); do \
	  ./send/tests/tiemu_link_test.sh $(BUILD) && exit 0; \
	  echo "test-link: run $$try of $(LINK_TEST_TRIES) failed"; \
	done; exit 1

# cmake --install, with DESTDIR passed on for staged installs
# (make install PREFIX=/usr DESTDIR=/tmp/stage).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The .deb, made by CPack from the install rules (dist/package.cmake).
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/zub-basic_*.deb

# The unit tests again, built with AddressSanitizer and UBSan.
sanitize: deps
	cmake -S . -B $(BUILD)-asan -DZUB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

# Coverage-guided fuzzing of the compiler with libFuzzer (clang), for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DZUB_LIBFUZZER=ON -DZUB_SANITIZE=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target compile_fuzzer
	mkdir -p $(BUILD)-fuzz/corpus
	$(BUILD)-fuzz/compile_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  $(BUILD)-fuzz/corpus fuzz/corpus samples

# The 68000 core against Unicorn on DIFF68K_MILLIONS million random
# instructions (bench/diff68k.cpp); reports how many were compared.
DIFF68K_MILLIONS ?= 100
diff68k: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target diff68k
	$(BUILD)/diff68k $(DIFF68K_MILLIONS)

# The Run window at full speed and LiveRun at real speed, offscreen; prints
# its figures (bench/run_window_bench.cpp).
bench-run: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target run_window_bench
	$(BUILD)/run_window_bench

# Builds only the two programs the demo runs; zubc creates build/demo.
demo: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target zubc zubsim
	$(BUILD)/zubc -o $(BUILD)/demo --name hello -S $(BUILD)/demo/HelloWorld.asm samples/HelloWorld.zub
	@echo
	@echo "Running $(BUILD)/demo/hello.89z in zubsim (ENTER pressed when it waits for a key):"
	$(BUILD)/zubsim $(BUILD)/demo/hello.89z --keys 13 --screen $(BUILD)/demo/HelloWorld.png
	@echo
	$(BUILD)/zubc -q -o $(BUILD)/demo samples/SpriteGame/game.zubproj
	@echo "Running $(BUILD)/demo/sprites.89z in zubsim, in four gray levels (ENTER past the title,"
	@echo "RIGHT, RIGHT, DOWN to move the sprite, ESC to end; the screen as ESC is pressed):"
	$(BUILD)/zubsim $(BUILD)/demo/sprites.89z --keys 13,344,344,340,264 --screen $(BUILD)/demo/SpriteGame.png
	@echo
	@echo "Written to $(BUILD)/demo:"
	@ls -l $(BUILD)/demo
	@echo
	@echo "Try next:"
	@echo "  A guessing game (the keys 3, 8, 5, then ENTER):"
	@echo "    $(BUILD)/zubc -o $(BUILD)/demo --name guess samples/GuessNumber.zub"
	@echo "    $(BUILD)/zubsim $(BUILD)/demo/guess.89z --keys 51,56,53,13"
	@echo "  The title picture of the sprite game (no keys: the run ends at its first wait):"
	@echo "    $(BUILD)/zubsim $(BUILD)/demo/sprites.89z --screen $(BUILD)/demo/title.png"
	@echo "  The first hardware generation, and both grayscale planes as pictures:"
	@echo "    $(BUILD)/zubsim $(BUILD)/demo/sprites.89z --hw 1 --keys 13,264 --planes $(BUILD)/demo/field"
	@echo "  The other programs in samples/, and README.md on writing your own."
	@echo "  The options of each program: $(BUILD)/zubc --help, $(BUILD)/zubsim --help"
	@echo "  Every test: make test"

# The desktop environment: built alone, then started on the desktop.
ide: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target zubide
	$(BUILD)/zubide

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
