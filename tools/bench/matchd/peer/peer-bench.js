// The peer figure beside velmora_bench_matchd: N clients (N/2 pairs), each ending T turns of its
// match through the peer's own client, against the peer's server started here on loopback.
// Last line, in velmora_bench_matchd's format:
//   peer: clients=N turns=T turns_per_second=X p99_ms=Y lost=L refused_stale=0
// p99_ms is that of a turn, from sending its one message (the play, which ends the turn) to the
// server's update that passes the turn (velmora_bench_matchd: from sending the end-turn request to
// its answer). As there, the clock starts once every client is connected: creating and joining the
// matches and connecting are not counted.
const { spawn } = require('child_process');
const net = require('net');
const path = require('path');
const { Client, LobbyClient } = require('boardgame.io/client');
const { SocketIO } = require('boardgame.io/multiplayer');
const { PeerGame } = require('./peer-game');

function options() {
  const parsed = { clients: 200, turns: 10 };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i].replace(/^--/, '');
    const value = Number(args[i + 1]);
    if (!(name in parsed) || !Number.isInteger(value) || value <= 0) {
      console.error('usage: node peer-bench.js [--clients N (even)] [--turns T]');
      process.exit(2);
    }
    parsed[name] = value;
  }
  if (parsed.clients % 2 !== 0) {
    console.error('peer bench: --clients must be even');
    process.exit(2);
  }
  return parsed;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function startServer(port) {
  const server = spawn(process.execPath, [path.join(__dirname, 'peer-server.js'), String(port)], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`the peer server ended at start (${code})`)));
    server.stdout.on('data', (chunk) => {
      if (chunk.toString().includes('listening')) resolve(server);
    });
  });
}

// One player of a pair: plays and ends its turns as soon as the server says it is its turn.
class PeerPlayer {
  constructor(server, matchID, playerID, credentials, totalTurns, onTurnEnded) {
    this.playerID = playerID;
    this.totalTurns = totalTurns;
    this.onTurnEnded = onTurnEnded;
    this.serverStateID = -1;
    this.endedTurn = 0;
    this.pending = null;
    this.playing = false;
    this.client = Client({
      game: PeerGame,
      // Straight to a WebSocket, as its client ends up after the upgrade from polling.
      multiplayer: SocketIO({ server, socketOpts: { transports: ['websocket'] } }),
      matchID,
      playerID,
      credentials,
      debug: false,
    });
  }

  // Resolves once the server has sent this player the match: it is connected.
  connect() {
    return new Promise((resolve) => {
      this.connected = resolve;
      this.client.start();
      // Runs after the client's own handler: its state is then the server's.
      const socket = this.client.transport.socket;
      socket.on('update', (matchID, state) => this.heard(state._stateID));
      socket.on('patch', (matchID, prevStateID, stateID) => this.heard(stateID));
      socket.on('sync', () => this.heard(this.client.getState()?._stateID ?? -1));
    });
  }

  // Plays from the state heard so far; resolves with the plays of the match once it holds them all.
  play() {
    return new Promise((resolve) => {
      this.finished = resolve;
      this.playing = true;
      this.heard(this.serverStateID);
    });
  }

  heard(stateID) {
    this.serverStateID = Math.max(this.serverStateID, stateID);
    const state = this.client.getState();
    if (!state || state._stateID !== this.serverStateID) return;
    this.connected();
    if (!this.playing) return;
    if (this.pending && this.serverStateID >= this.pending.endsAt) {
      this.onTurnEnded(performance.now() - this.pending.sentAt);
      this.pending = null;
    }
    const played = state.G.plays.length;
    if (played >= this.totalTurns) return this.finished(played);
    if (this.pending || state.ctx.currentPlayer !== this.playerID) return;
    // One message: the play, which ends the turn, carrying the state it follows on from.
    const turn = played + 1;
    this.client.moves.play(turn);
    this.pending = { sentAt: performance.now(), endsAt: state._stateID + 1 };
  }

  stop() {
    this.client.stop();
  }
}

function percentile(sorted, fraction) {
  if (sorted.length === 0) return 0;
  const rank = Math.ceil(fraction * sorted.length);
  return sorted[Math.max(rank, 1) - 1];
}

async function main() {
  const { clients, turns } = options();
  const port = await freePort();
  const serverProcess = await startServer(port);
  const address = `http://127.0.0.1:${port}`;
  const lobby = new LobbyClient({ server: address });
  const totalTurns = 2 * turns;

  const latencies = [];
  const players = [];
  for (let pair = 0; pair < clients / 2; ++pair) {
    const { matchID } = await lobby.createMatch(PeerGame.name, { numPlayers: 2 });
    for (const playerID of ['0', '1']) {
      const { playerCredentials } = await lobby.joinMatch(PeerGame.name, matchID, {
        playerID,
        playerName: `bench${pair * 2 + Number(playerID)}`,
      });
      players.push(
        new PeerPlayer(address, matchID, playerID, playerCredentials, totalTurns, (ms) => latencies.push(ms))
      );
    }
  }

  // As velmora_bench_matchd's: the clock starts once every client is connected and has its match.
  await Promise.all(players.map((player) => player.connect()));
  const start = performance.now();
  const played = await Promise.all(players.map((player) => player.play()));
  const seconds = (performance.now() - start) / 1000;
  players.forEach((player) => player.stop());
  serverProcess.kill('SIGTERM');

  // Each match's plays, as its inviter last saw them from the server.
  let stored = 0;
  for (let i = 0; i < played.length; i += 2) stored += Math.min(played[i], totalTurns);
  const lost = latencies.length - stored;
  latencies.sort((a, b) => a - b);
  console.log(
    `peer: database=memory play_seconds=${seconds.toFixed(2)} p50_ms=${percentile(latencies, 0.5).toFixed(1)}`
  );
  console.log(
    `peer: clients=${clients} turns=${stored} turns_per_second=${(stored / seconds).toFixed(1)} ` +
      `p99_ms=${percentile(latencies, 0.99).toFixed(1)} lost=${Math.max(0, lost)} refused_stale=0`
  );
  process.exit(lost > 0 ? 1 : 0);
}

main().catch((error) => {
  console.error(`peer bench: ${error.stack || error}`);
  process.exit(1);
});
