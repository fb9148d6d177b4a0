# make demo: install what is missing, build, compile the HelloWorld sample.
# make test: install what is missing, build, run every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	mkdir -p $(BUILD)/demo
	$(BUILD)/zubc -o $(BUILD)/demo -S $(BUILD)/demo/HelloWorld.asm samples/HelloWorld.zub
	@echo
	@echo "Written to $(BUILD)/demo:"
	@ls -l $(BUILD)/demo

clean:
	rm -rf $(BUILD)
