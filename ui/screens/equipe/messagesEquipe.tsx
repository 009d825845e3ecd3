// The team screen's latest message, shown beside the control that caused it: each part of the
// screen announces into its own zone, and only the zone that spoke shows the message. A new
// message is brought into view.
import { createContext, type ComponentChildren } from 'preact';
import { useCallback, useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';

interface MessageEquipe {
  zone: string;
  texte: string;
  /** Changes with every announcement, so that the same text said again is shown again. */
  numero: number;
}

interface Contexte {
  message: MessageEquipe;
  annoncer(zone: string, texte: string): void;
}

const ContexteMessages = createContext<Contexte>({ message: { zone: '', texte: '', numero: 0 }, annoncer: () => undefined });

export function FournisseurMessagesEquipe({ children }: { children: ComponentChildren }) {
  const [message, setMessage] = useState<MessageEquipe>({ zone: '', texte: '', numero: 0 });
  const annoncer = useCallback((zone: string, texte: string) => setMessage((m) => ({ zone, texte, numero: m.numero + 1 })), []);
  const valeur = useMemo<Contexte>(() => ({ message, annoncer }), [message, annoncer]);
  return <ContexteMessages.Provider value={valeur}>{children}</ContexteMessages.Provider>;
}

/** The announce function of any zone (zones made on the fly, such as one per table row). */
export function useAnnonceZones(): (zone: string, texte: string) => void {
  return useContext(ContexteMessages).annoncer;
}

/** The announce function of one zone. */
export function useAnnonce(zone: string): (texte: string) => void {
  const { annoncer } = useContext(ContexteMessages);
  return useMemo(() => (texte: string) => annoncer(zone, texte), [annoncer, zone]);
}

/**
 * The message line of a zone: nothing unless the latest message came from it. `dansTableau`
 * draws it as a table row spanning that many columns.
 */
export function MessageZone({ zone, dansTableau }: { zone: string; dansTableau?: number }) {
  const { message } = useContext(ContexteMessages);
  const ligne = useRef<HTMLParagraphElement>(null);
  const texte = message.zone === zone ? message.texte : '';
  useEffect(() => {
    if (texte) ligne.current?.scrollIntoView({ block: 'nearest' });
  }, [texte, message.numero]);
  if (!texte) return null;
  const p = (
    <p ref={ligne} class="mavelo-info mavelo-equipe-message-zone" role="status" aria-live="polite">
      {texte}
    </p>
  );
  if (dansTableau === undefined) return p;
  return (
    <tr class="mavelo-equipe-ligne-message">
      <td colSpan={dansTableau}>{p}</td>
    </tr>
  );
}
