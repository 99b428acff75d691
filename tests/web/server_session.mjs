// A session with the language server gamedata-ls over its protocol (standard input and output),
// for the tests that compare the web module with what the server shows.

import { spawn } from 'node:child_process';

// A session with the language server: requests answered in turn, notifications passed over.
export function serverSession(program) {
  const server = spawn(program, [],
                       { stdio: ['pipe', 'pipe', 'inherit'] });
  let buffered = Buffer.alloc(0);
  const waiting = new Map();
  let nextId = 1;
  server.stdout.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    for (;;) {
      const headerEnd = buffered.indexOf('\r\n\r\n');
      if (headerEnd < 0) return;
      const length = Number(/Content-Length: *(\d+)/i.exec(buffered.subarray(0, headerEnd).toString())[1]);
      if (buffered.length < headerEnd + 4 + length) return;
      const message = JSON.parse(buffered.subarray(headerEnd + 4, headerEnd + 4 + length).toString('utf8'));
      buffered = buffered.subarray(headerEnd + 4 + length);
      if (message.id !== undefined && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    }
  });
  const send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
    server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    server.stdin.write(body);
  };
  const request = (method, params) => new Promise((answer) => {
    const id = nextId++;
    waiting.set(id, answer);
    send({ id, method, params });
  });
  const notify = (method, params) => send({ method, params });
  const end = async () => {
    await request('shutdown');
    notify('exit');
    await new Promise((done) => server.on('close', done));
  };
  return { request, notify, end };
}
