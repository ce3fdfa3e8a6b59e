// The page's size and its start in headless Chromium: bytes of the files a player downloads (raw
// and gzipped), and the time from opening the page to its first scene and to the main menu.
// usage: node measure.js [RUNS]   (after scripts/web.sh --build)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {startServer, launch, openTab, pageDir} = require('./browser.js');

const runs = Number(process.argv[2] || 5);
const files = ['stripe-rush.wasm', 'stripe-rush.data', 'stripe-rush.js', 'index.html', 'page.js', 'page.css'];

function sizes() {
  let raw = 0;
  let gzipped = 0;
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    const packed = zlib.gzipSync(bytes, {level: 9}).length;
    raw += bytes.length;
    gzipped += packed;
    console.log(`${name.padEnd(18)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB  gzipped ${(packed / 1024).toFixed(0).padStart(6)} KiB`);
  }
  console.log(`${'all'.padEnd(18)} ${(raw / 1024).toFixed(0).padStart(6)} KiB  gzipped ${(gzipped / 1024).toFixed(0).padStart(6)} KiB`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function startTimes() {
  const {server, url} = await startServer();
  const browser = await launch();
  const firstScene = [];
  const mainMenu = [];
  for (let i = 0; i < runs; ++i) {
    const log = [];
    const {context, page} = await openTab(browser, {log});
    const seen = (line) => new Promise((resolve) => page.on('console', (m) => m.text() === line && resolve(Date.now())));
    const splash = seen('scene: Splash');
    const menu = seen('scene: MainMenu');
    const start = Date.now();
    await page.goto(url);
    firstScene.push((await splash) - start);
    mainMenu.push((await menu) - start);
    await context.close();
  }
  console.log(`first scene drawn after ${median(firstScene)} ms, main menu after ${median(mainMenu)} ms ` +
              `(median of ${runs}; the splash shows for its own seconds in between)`);
  await browser.close();
  server.close();
}

sizes();
startTimes().catch((error) => {
  console.error(error);
  process.exit(1);
});
