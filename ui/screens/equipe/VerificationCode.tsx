// Card "Vérifier un code d'invitation": the owner checks a code the collaborator reads out.
import { useMemo, useState } from 'preact/hooks';
import { validerCodeSaisi } from '../../team/comptesEquipe';
import { SaisieChiffres } from '../composants/SaisieChiffres';
import { MessageZone } from './messagesEquipe';
import { uneALaFois } from '../../core/uneALaFois';

export function VerificationCode({ annoncer }: { annoncer(message: string): void }) {
  const [code, setCode] = useState('');
  const [enCours, setEnCours] = useState(false);
  const lancer = useMemo(() => uneALaFois(setEnCours), []);

  const valider = () =>
    lancer(async () => {
      try {
        const r = await validerCodeSaisi(code);
        if (r.ok) setCode('');
        annoncer(r.message);
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
    });

  return (
    <section class="mavelo-carte mavelo-equipe-carte" aria-labelledby="equipe-code-titre">
      <h2 id="equipe-code-titre">Vérifier un code d'invitation (15 minutes)</h2>
      <form
        class="mavelo-equipe-ligne"
        onSubmit={(e) => {
          e.preventDefault();
          void valider();
        }}
      >
        <SaisieChiffres
          class="mavelo-equipe-code"
          aria-label="Code d'invitation à vérifier"
          placeholder="Code à 6 chiffres"
          autocomplete="off"
          valeur={code}
          surSaisie={setCode}
        />
        <button type="submit" class="mavelo-btn" disabled={enCours} aria-busy={enCours}>
          Valider l'invitation
        </button>
      </form>
      <MessageZone zone="code" />
    </section>
  );
}
