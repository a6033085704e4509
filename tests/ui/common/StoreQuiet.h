#pragma once

class DeliveryStore;

// Waits until no work a test started still runs on the store (a download a view began, the archive after
// it). The store outlives every operation in the application; a test's store must too before it goes.
void waitForStoreToGoQuiet(const DeliveryStore &store);
