// The data files opened (and the shop files downloaded) kept in the browser's IndexedDB, one for
// each kind of text, so that a page opened again builds against them as before. A browser that
// keeps nothing (storage turned off) only loses them.

const storeName = 'data';

function database() {
  return new Promise((done, failed) => {
    const request = indexedDB.open('gamedata-page', 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storeName);
    request.onsuccess = () => done(request.result);
    request.onerror = () => failed(request.error);
  });
}

// Keeps { name, bytes } as the data file of kind (null: none).
export async function keepData(kind, file) {
  try {
    const db = await database();
    await new Promise((done, failed) => {
      const step = db.transaction(storeName, 'readwrite');
      if (file) step.objectStore(storeName).put({ name: file.name, bytes: file.bytes }, kind);
      else step.objectStore(storeName).delete(kind);
      step.oncomplete = done;
      step.onerror = () => failed(step.error);
    });
    db.close();
  } catch {
    // Nothing kept: the page goes on without it.
  }
}

// The data files kept: { kind: { name, bytes } }.
export async function keptData() {
  try {
    const db = await database();
    const kept = {};
    await new Promise((done, failed) => {
      const step = db.transaction(storeName, 'readonly');
      const store = step.objectStore(storeName);
      const keys = store.getAllKeys();
      const values = store.getAll();
      step.oncomplete = () => {
        keys.result.forEach((key, i) => (kept[key] = values.result[i]));
        done();
      };
      step.onerror = () => failed(step.error);
    });
    db.close();
    return kept;
  } catch {
    return {};
  }
}
