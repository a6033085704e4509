BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build run test build-sanitize test-sanitize bench screenshots install clean

deps:
	@bash scripts/install-deps

# Optimised as before, without debug information, and compiled a few files per translation unit: a fresh
# clone's CI has to fit a two-core machine.
configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/tessarune ]; then $(BUILD_DIR)/tessarune; \
	else echo "The application window is not built yet; 'make test' runs the services' tests."; fi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The benchmark programs, into $(BUILD_DIR)/bench/ (see the README).
bench: build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The program, its desktop entry "泰萨伦", its icons and its AppStream metainfo under $(PREFIX); DESTDIR
# stages the install elsewhere (make install DESTDIR=/tmp/stage).
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Every screen, sheet and component at the four breakpoint widths in light and dark, into build/screenshots/.
screenshots: build
	@rm -rf $(BUILD_DIR)/screenshots && mkdir -p $(BUILD_DIR)/screenshots
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/screenshots/tessarune_screenshots $(BUILD_DIR)/screenshots
	@echo "Screenshots in $(BUILD_DIR)/screenshots"

# Every suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, each in one process, so work
# one test leaves behind meets the next; suites run side by side, the longest first. Line tables are all the
# reports need, and the files are compiled a few per translation unit, as above. Text recognition runs
# uninstrumented inside Tesseract and takes minutes there, so those few tests are left to the ordinary run.
# Every delete's size is checked but those of Qt WebEngine's own code, which frees with mismatched sizes
# when a page goes away (src/platform/sanitizer/); leaks are looked for at exit but the libraries' own that
# scripts/leak-suppressions names. Of the restart suite only the quit tests run here: the kill-and-restart
# runs are left to the ordinary run.
SANITIZE_SUITES = archive documents store hearing matching e2e ui_inbox model app restart platform \
	ui_calendar ui_settings ui_dashboard ui_review intake ui_design ui_services
SANITIZE_SKIP = *InterruptedRunTest.*:*InterruptedImportAuditTest.*:*InterruptedRecognitionTest.*:*InterruptedSwitchTest.*:TextRecognizerTest.*:CaseDirectoryIndexerTest.IndexesARealCaseRoot:CaseDirectoryIndexerTest.SpendsTheRecognitionBudgetOnFoldersInPathOrder:DocumentEvidenceReaderTest.RecognisesAScanOnlyWhenAllowed:DocumentEvidenceReaderTest.TreatsAShortTextLayerAsAScan:DocumentEvidenceReaderTest.CountsRecognitionThatFindsNoNumber:DocumentEvidenceReaderTest.ABlankScanProducesNoText
# The inbox suite runs without the leak check: while the check runs at exit, after Tesseract's own
# teardown, a pool thread that recognised text ends and its Tesseract engine with it, which crashes there,
# and the check then waits on that crash for good.
SANITIZE_LEAKS_UNCHECKED = ui_inbox

build-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_UNITY_BUILD=ON \
		-DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
		-DTESSARUNE_SANITIZE=ON -DTESSARUNE_BENCHMARKS=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target tessarune $(addprefix tests_,$(SANITIZE_SUITES))

test-sanitize: build-sanitize
	@bash scripts/run-sanitized-suites $(SANITIZE_DIR) $(JOBS) '-$(SANITIZE_SKIP)' '$(SANITIZE_LEAKS_UNCHECKED)' \
		$(SANITIZE_SUITES)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
