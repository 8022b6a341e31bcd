// Starts `unitpack lsp` for the game's unit files (*.ini), their templates
// (*.template) and mod-info.txt, and adds commands
// for translation, the diagnosis and the usage help.
import * as fs from 'fs';
import * as path from 'path';
import * as vscode from 'vscode';
import {
  ExecuteCommandRequest,
  LanguageClient,
  LanguageClientOptions,
  ServerOptions,
  TransportKind,
} from 'vscode-languageclient/node';

let client: LanguageClient | undefined;

// The settings the server reads at start and on every change.
function serverSettings(): Record<string, unknown> {
  const config = vscode.workspace.getConfiguration('unitpack');
  return {
    versionCode: config.get<number>('versionCode', 60),
    theme: config.get<string>('theme', 'dark'),
    inlayHints: config.get<boolean>('inlayHints', true),
    notices: config.get<object>('notices', {}),
  };
}

async function runOnServer(command: string, args: unknown[]): Promise<void> {
  if (!client) {
    void vscode.window.showErrorMessage('unitpack: the language server is not running');
    return;
  }
  await client.sendRequest(ExecuteCommandRequest.type, { command, arguments: args });
}

// Translates the selected lines, or the whole file when nothing is selected.
function translate(to: 'zh' | 'en' | 'auto'): () => Promise<void> {
  return async () => {
    const editor = vscode.window.activeTextEditor;
    if (!editor) return;
    const uri = editor.document.uri.toString();
    const selection = editor.selection;
    if (selection.isEmpty) {
      await runOnServer('unitpack.translate', [uri, to]);
      return;
    }
    let last = selection.end.line;
    if (last > selection.start.line && selection.end.character === 0) last -= 1;
    await runOnServer('unitpack.translate', [uri, to, { first: selection.start.line, last }]);
  };
}

// The program: the setting's, else the one the extension package carries
// (server/, with its archive beside it), else `unitpack` on PATH.
function serverProgram(context: vscode.ExtensionContext): string {
  const configured = vscode.workspace.getConfiguration('unitpack').get<string>('path', '');
  if (configured) return configured;
  const bundled = context.asAbsolutePath(path.join('server', 'unitpack'));
  try {
    fs.accessSync(bundled, fs.constants.X_OK);
    return bundled;
  } catch {
    return 'unitpack';
  }
}

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  const config = vscode.workspace.getConfiguration('unitpack');
  const program = serverProgram(context);
  const archive = config.get<string>('package', '');
  const args = archive ? ['--package', archive, 'lsp'] : ['lsp'];
  const serverOptions: ServerOptions = { command: program, args, transport: TransportKind.stdio };
  const clientOptions: LanguageClientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'ini' },
      { scheme: 'file', pattern: '**/*.ini' },
      { scheme: 'file', pattern: '**/*.template' },
      { scheme: 'file', pattern: '**/mod-info.txt' },
    ],
    initializationOptions: serverSettings(),
    synchronize: { configurationSection: 'unitpack' },
  };
  client = new LanguageClient('unitpack', 'unitpack', serverOptions, clientOptions);
  context.subscriptions.push(
    vscode.commands.registerCommand('unitpack.translateToChinese', translate('zh')),
    vscode.commands.registerCommand('unitpack.translateToEnglish', translate('en')),
    vscode.commands.registerCommand('unitpack.translateAuto', translate('auto')),
    vscode.commands.registerCommand('unitpack.runDiagnosis', async () => {
      const editor = vscode.window.activeTextEditor;
      if (editor) await runOnServer('unitpack.diagnosis', [editor.document.uri.toString()]);
    }),
    vscode.commands.registerCommand('unitpack.showTips', () => runOnServer('unitpack.tips', [])),
  );
  await client.start();
}

export function deactivate(): Thenable<void> | undefined {
  return client?.stop();
}
