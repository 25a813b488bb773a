// Drives the replay page in headless Chromium for the tests: serves web/replay and one stored
// replay on loopback, opens the page for it, and prints what it shows after each step.
// Usage: node replay-page-driver.js <web/replay folder> <document.json> <identifier> <screenshot.png>
// Output lines: "FRAME <index> <states as JSON>", "LOOK <index> <ramparts, marks and unfortifiable
// squares as JSON>", "THEME <body background>", "PLAYERS <names and outcomes>", "FILE <states>", "DONE".
'use strict';
const { withReplayPage, runDriver } = require('./replay-page-host');

const [webRoot, documentPath, identifier, screenshot] = process.argv.slice(2);

async function tileStates(page) {
  return page.$$eval('#board .tile', (tiles) => tiles.map((tile) => Number(tile.dataset.state)));
}

// What each square draws beside its owner, read from the drawn styles: the side its rampart stands
// on (1 top, 2 right, 3 bottom, 4 left), the just-played dot, the unfortifiable look.
async function tileLooks(page) {
  return page.$$eval('#board .tile', (tiles) => {
    const sides = ['borderTopWidth', 'borderRightWidth', 'borderBottomWidth', 'borderLeftWidth'];
    return {
      ramparts: tiles.map((tile) => {
        const style = getComputedStyle(tile);
        return sides.findIndex((side) => parseFloat(style[side]) > 0) + 1;
      }),
      marks: tiles.map((tile) => (getComputedStyle(tile, '::before').content === 'none' ? 0 : 1)),
      types: tiles.map((tile) => (tile.classList.contains('unfortifiable') ? 1 : 0)),
    };
  });
}

async function players(page) {
  const text = async (id) => (await page.textContent(id)).trim();
  return [await text('#player1-name'), await text('#player1-outcome'), await text('#player2-name'),
    await text('#player2-outcome')].join('|');
}

async function main() {
  const extraFiles = { [`/store/velmoragame/replays/${identifier}.json`]: documentPath };
  await withReplayPage(webRoot, { extraFiles, viewport: { width: 420, height: 720 } }, async (browser, origin) => {
    const page = await browser.newPage();
    page.on('pageerror', (error) => console.log(`PAGEERROR ${error.message}`));
    await page.goto(`${origin}/?ingame=1&theme=blue-red-light#${identifier}`);
    await page.waitForSelector('body[data-loaded="true"]', { timeout: 5000 });
    console.log(`THEME ${await page.$eval('body', (b) => getComputedStyle(b).backgroundColor)}`);
    console.log(`HEADER ${await page.$eval('.page-header', (h) => getComputedStyle(h).display)}`);
    console.log(`PLAYERS ${await players(page)}`);
    const count = Number((await page.textContent('#position')).split('/')[1]);
    for (let i = 0; i < count; i++) {
      console.log(`FRAME ${i} ${JSON.stringify(await tileStates(page))}`);
      console.log(`LOOK ${i} ${JSON.stringify(await tileLooks(page))}`);
      if (i === Math.floor(count / 2)) await page.screenshot({ path: screenshot });
      if (i + 1 < count) await page.click('#next');
    }
    // The same document opened as a file on a page with no replay address.
    const local = await browser.newPage();
    await local.goto(`${origin}/`);
    await local.setInputFiles('#file', documentPath);
    await local.waitForSelector('body[data-loaded="true"]', { timeout: 5000 });
    console.log(`FILE ${JSON.stringify(await tileStates(local))}`);
    console.log(`NAMES ${await local.textContent('#player1-name')}|${await local.textContent('#player2-name')}`);
    console.log('DONE');
  });
}

runDriver(main);
